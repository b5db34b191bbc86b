#pragma once

// Families' stories: read, liked and sent, and what caches them.

#include "app/features/content/data/content_repository.h"
#include "app/shared/models/post_review.h"
#include "app/shared/models/story.h"

#include "platform/state/container.h"

#include <optional>
#include <vector>

namespace nestara {

// Keyed by topic; none lists every topic.
extern const platform::state::FutureProviderFamily<std::vector<Story>, std::optional<QString>> storiesProvider;
// The family's own stories with what became of each.
extern const platform::state::FutureProvider<std::vector<OwnPost<Story>>> myStoriesProvider;

} // namespace nestara
