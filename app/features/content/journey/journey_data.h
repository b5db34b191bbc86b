#pragma once

// The journey's requests and what caches them.

#include "app/features/content/data/content_repository.h"
#include "app/shared/models/journey.h"

#include "platform/state/container.h"

#include <optional>
#include <vector>

namespace nestara {

extern const platform::state::FutureProvider<Journey> journeyProvider;
// Keyed by stage key.
extern const platform::state::FutureProviderFamily<JourneyStage, QString> journeyStageProvider;

} // namespace nestara
