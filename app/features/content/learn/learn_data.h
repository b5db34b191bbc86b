#pragma once

// The learn sections' articles and what caches them.

#include "app/features/content/data/content_repository.h"
#include "app/shared/models/article.h"

#include "platform/state/container.h"

#include <optional>
#include <vector>

namespace nestara {

// Keyed by section key.
extern const platform::state::FutureProviderFamily<std::vector<Article>, QString> articlesProvider;

} // namespace nestara
