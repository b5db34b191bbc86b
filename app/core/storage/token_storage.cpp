/*
 * Provides a TokenStorage built over the PreferencesStore that preferencesProvider yields.
 */
#include "app/core/storage/token_storage.h"

namespace nestara {

const platform::state::Provider<std::shared_ptr<TokenStorage>> tokenStorageProvider{
    "tokenStorage", [](platform::state::Ref &ref) {
        return std::make_shared<TokenStorage>(ref.watch(preferencesProvider));
    }};

} // namespace nestara
