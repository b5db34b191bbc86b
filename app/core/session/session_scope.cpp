/*
 * Defines the one scope object that providers of signed-in data name.
 */
#include "app/core/session/session_scope.h"

namespace nestara {

const platform::state::Scope signedInScope{"signedIn"};

} // namespace nestara
