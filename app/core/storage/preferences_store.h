#pragma once

#include "app/core/storage/preferences_file.h"
#include "app/core/storage/secret_store.h"

#include "platform/state/container.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace nestara {

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The persistent key-value preferences: opened once, read synchronously from memory, written
// asynchronously (a change is readable at once, before it reaches the disk). Keys listed as secret live in the credential store when there is one, and
// otherwise in the preferences file, which is then readable by its owner only.
class PreferencesStore {
public:
    struct Options {
        QString filePath = defaultFilePath();
        QStringList secretKeys;
        // Null keeps secrets in the owner-only preferences file.
        std::unique_ptr<SecretStore> secretStore;
    };

    static QCoro::Task<std::shared_ptr<PreferencesStore>> open(Options options);
    static QString defaultFilePath();

    std::optional<QString> getString(const QString &key) const;
    // Throw StorageError when the change cannot be persisted.
    QCoro::Task<> setString(QString key, QString value);
    QCoro::Task<> remove(QString key);

    bool usesCredentialStore() const { return _secretStore != nullptr; }
    const QString &filePath() const { return _filePath; }

    ~PreferencesStore();
    PreferencesStore(const PreferencesStore &) = delete;
    PreferencesStore &operator=(const PreferencesStore &) = delete;

private:
    explicit PreferencesStore(const QString &filePath);
    bool isSecret(const QString &key) const { return _secretStore && _secretKeys.contains(key); }
    QString _filePath;
    QStringList _secretKeys;
    std::unique_ptr<SecretStore> _secretStore;
    std::map<QString, QString> _values;
    PreferencesFile _file;
};

// Raised by providers that exist only to be overridden.
class NotImplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The store opened at start. The entry overrides it; reading it without the override is a
// programming error.
extern const platform::state::Provider<std::shared_ptr<PreferencesStore>> preferencesProvider;

} // namespace nestara
