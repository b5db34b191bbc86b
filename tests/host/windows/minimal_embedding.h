#pragma once

// A stand-in for the toolkit's Windows embedding, enough to drive the host under test: the view is
// a child window that draws one flat frame. It records what it sees into the file named by
// NESTARA_SMOKE_LOG and fails to create its view when NESTARA_SMOKE_FAIL_VIEW is set.

#include "platform/embedding/engine_embedding.h"

#include <string>

namespace nestara::test {

// One line appended to the smoke log, if there is one.
void smokeLog(const std::string &line);

} // namespace nestara::test
