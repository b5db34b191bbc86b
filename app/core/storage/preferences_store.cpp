/*
 * Loads the preferences into a map once, answers reads from that map, and sends changes on to the
 * file or to the credential store. open() restricts the folder and the file, reads the file, then
 * asks the credential store for the secret keys. setString() and remove() change the map first and
 * then await the write, throwing StorageError when it fails. isSecret() picks the destination, and
 * it depends on _secretStore, which open() sets only once the credential store has proved
 * available.
 */
#include "app/core/storage/preferences_store.h"

#include <qcoro/qcorofuture.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace nestara {
namespace {

// On a folder, the execute permission is what lets its owner enter it.
constexpr QFile::Permissions kOwnerOnlyDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// The file may hold the token where no credential store exists: nobody else may read it, not
// even for a moment, so its folder is closed first and the file is created closed.
void prepareOwnerOnlyFile(const QString &path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw StorageError("cannot create the preferences folder");
    QFile::setPermissions(info.absolutePath(), kOwnerOnlyDir);
    QFile file(path);
    // Opening for writing empties a file, so only a missing one is opened; an existing one keeps
    // its contents.
    if (!file.exists() && !file.open(QIODevice::WriteOnly, kOwnerOnlyPreferences))
        throw StorageError("cannot create the preferences file");
    file.close();
    // Covers a file that already existed, perhaps with wider permissions.
    if (!QFile::setPermissions(path, kOwnerOnlyPreferences))
        throw StorageError("cannot restrict the preferences file");
}

void requireOnDisk(bool written)
{
    if (!written)
        throw StorageError("cannot write the preferences file");
}

} // namespace

PreferencesStore::PreferencesStore(const QString &filePath) : _filePath(filePath), _file(filePath) {}

PreferencesStore::~PreferencesStore() = default;

QString PreferencesStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.ini");
}

QCoro::Task<std::shared_ptr<PreferencesStore>> PreferencesStore::open(Options options)
{
    prepareOwnerOnlyFile(options.filePath);
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<PreferencesStore> store(new PreferencesStore(options.filePath));
    store->_secretKeys = options.secretKeys;
    {
        const QSettings settings(options.filePath, QSettings::IniFormat);
        // Checked before loading, so an unreadable or malformed file stops the start instead of
        // passing for an empty one.
        if (settings.status() != QSettings::NoError)
            throw StorageError("cannot read the preferences file");
        for (const QString &key : settings.allKeys())
            store->_values[key] = settings.value(key).toString();
    }
    // What the file holds; a secret found there is one left from a time without a credential store.
    const std::map<QString, QString> inFile = store->_values;

    if (options.secretStore) {
        bool available = true;
        for (const QString &key : options.secretKeys) {
            const auto result = co_await options.secretStore->read(key);
            // One unavailable answer ends the attempt: _secretStore stays null, isSecret() is then
            // false for every key, and secrets are written to the file like other values.
            if (result.status == SecretStore::Status::Unavailable) {
                available = false;
                break;
            }
            // A value from the credential store wins over the file's in memory. A status other
            // than those handled here leaves what the file gave, if anything.
            if (result.status == SecretStore::Status::Ok)
                store->_values[key] = result.value;
            else if (result.status == SecretStore::Status::Failed)
                throw StorageError("cannot read the credential store");
        }
        if (available) {
            // A secret left in the file moves to the credential store.
            for (const QString &key : options.secretKeys) {
                const auto found = inFile.find(key);
                if (found == inFile.end())
                    continue;
                const auto status = co_await options.secretStore->write(key, found->second);
                // The file's copy is removed only after the credential store has accepted the
                // secret, so a refused write leaves it in the file, where the next open() finds it
                // again.
                if (status != SecretStore::Status::Ok)
                    continue;
                QFuture<bool> removing = store->_file.remove(key);
                const bool written = co_await removing;
                requireOnDisk(written);
            }
            // Set last: from here on isSecret() can be true and secret keys stop going to the
            // file.
            store->_secretStore = std::move(options.secretStore);
        }
    }
    co_return store;
}

std::optional<QString> PreferencesStore::getString(const QString &key) const
{
    // An absent key gives no value, which differs from a key stored with an empty string.
    const auto it = _values.find(key);
    return it == _values.end() ? std::nullopt : std::optional<QString>(it->second);
}

QCoro::Task<> PreferencesStore::setString(QString key, QString value)
{
    // Before the first suspension, so getString() returns the new value while the write is
    // pending. A failed write throws but leaves this value in memory.
    _values[key] = value;
    if (isSecret(key)) {
        // Never co_await inside a condition: GCC 12 destroys the awaited task there before it
        // resumes us, which frees the frame of a store that answers later (a crash on Windows).
        auto writing = _secretStore->write(key, value);
        const SecretStore::Status status = co_await std::move(writing);
        if (status != SecretStore::Status::Ok)
            throw StorageError("cannot write to the credential store");
        co_return;
    }
    // The key and value are moved only here, since the map and the secret branch above still need
    // them.
    QFuture<bool> writing = _file.set(std::move(key), std::move(value));
    const bool written = co_await writing;
    requireOnDisk(written);
}

QCoro::Task<> PreferencesStore::remove(QString key)
{
    // As in setString(), memory changes first: the key is gone for readers at once, even if the
    // removal below then throws.
    _values.erase(key);
    if (isSecret(key)) {
        auto removing = _secretStore->remove(key);
        const SecretStore::Status status = co_await std::move(removing);
        if (status != SecretStore::Status::Ok)
            throw StorageError("cannot remove from the credential store");
        co_return;
    }
    QFuture<bool> removing = _file.remove(std::move(key));
    const bool written = co_await removing;
    requireOnDisk(written);
}

const platform::state::Provider<std::shared_ptr<PreferencesStore>> preferencesProvider{
    "preferences", [](platform::state::Ref &) -> std::shared_ptr<PreferencesStore> {
        // Throws on a read without an override, so that no caller receives a null store.
        throw NotImplementedError("preferencesProvider must be overridden with the store opened at start");
    }};

} // namespace nestara
