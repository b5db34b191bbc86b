/*
 * Turns each change to the preferences file into a job for the serial writer and hands back a
 * future for its outcome. set() and remove() both go through write(), where a missing value means
 * removal.
 */
#include "app/core/storage/preferences_file.h"

#include <QPromise>
#include <QSettings>

#include <memory>

namespace nestara {
namespace {

bool writeChange(const QString &path, const QString &key, const std::optional<QString> &value)
{
    // A settings object of this thread's own: the one-file cache behind it is shared and locked.
    QSettings settings(path, QSettings::IniFormat);
    if (value)
        settings.setValue(key, *value);
    else
        settings.remove(key);
    // Writes the change out now, so the status read below covers it.
    settings.sync();
    // Saving can put a new file in place of the old one, so the permissions are set again after
    // each sync.
    QFile::setPermissions(path, kOwnerOnlyPreferences);
    return settings.status() == QSettings::NoError;
}

} // namespace

PreferencesFile::PreferencesFile(QString path) : _path(std::move(path)) {}

PreferencesFile::~PreferencesFile() = default;

QFuture<bool> PreferencesFile::set(QString key, QString value) { return write(std::move(key), std::move(value)); }

QFuture<bool> PreferencesFile::remove(QString key) { return write(std::move(key), std::nullopt); }

QFuture<bool> PreferencesFile::write(QString key, std::optional<QString> value)
{
    // A QPromise can only be moved; the shared pointer keeps the job copyable.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> written = promise->future();
    _writer.run([promise, path = _path, key = std::move(key), value = std::move(value)] {
        promise->addResult(writeChange(path, key, value));
        promise->finish();
    });
    return written;
}

} // namespace nestara
