/*
 * Keeps the bearer token as a single string entry in a shared preferences store; nothing is cached
 * here, so each read asks the store again.
 */
#pragma once

#include "app/core/storage/preferences_store.h"

#include "platform/state/container.h"

#include <memory>
#include <optional>
#include <stdexcept>

namespace nestara {

inline const QString kAccessTokenKey = QStringLiteral("access_token");

// The bearer token under "access_token". Never logged or shown.
class TokenStorage {
public:
    // `store` must not be null: the methods call through it unchecked.
    explicit TokenStorage(std::shared_ptr<PreferencesStore> store) : _store(std::move(store)) {}

    std::optional<QString> read() const { return _store->getString(kAccessTokenKey); }
    // Returns the store's own task, so awaiting it awaits the store's write.
    QCoro::Task<> write(QString token) { return _store->setString(kAccessTokenKey, std::move(token)); }
    QCoro::Task<> clear() { return _store->remove(kAccessTokenKey); }

private:
    std::shared_ptr<PreferencesStore> _store;
};

extern const platform::state::Provider<std::shared_ptr<TokenStorage>> tokenStorageProvider;

} // namespace nestara
