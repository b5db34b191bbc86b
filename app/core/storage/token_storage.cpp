#include "app/core/storage/token_storage.h"

namespace nestara {

const platform::state::Provider<std::shared_ptr<PreferencesStore>> preferencesProvider{
    "preferences", [](platform::state::Ref &) -> std::shared_ptr<PreferencesStore> {
        throw NotImplementedError("preferencesProvider must be overridden with the store opened at start");
    }};

const platform::state::Provider<std::shared_ptr<TokenStorage>> tokenStorageProvider{
    "tokenStorage", [](platform::state::Ref &ref) {
        return std::make_shared<TokenStorage>(ref.watch(preferencesProvider));
    }};

} // namespace nestara
