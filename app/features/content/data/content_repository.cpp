#include "app/features/content/data/content_repository.h"

#include "app/core/network/api_providers.h"

namespace nestara {

// The requests themselves are defined with the screen that makes them (journey/, learn/,
// stories/, market/, club/), next to the providers that cache their replies.

using platform::state::Ref;

const platform::state::Provider<std::shared_ptr<ContentRepository>> contentRepositoryProvider{
    "contentRepository", [](Ref &ref) { return std::make_shared<ContentRepository>(ref.watch(apiClientProvider)); }};

} // namespace nestara
