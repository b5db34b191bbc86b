#pragma once

#include "platform/system/serial_work.h"

#include <QFile>
#include <QFuture>
#include <QString>

#include <optional>

namespace nestara {

// The file may hold the token where no credential store exists: readable by its owner only.
inline constexpr QFile::Permissions kOwnerOnlyPreferences = QFile::ReadOwner | QFile::WriteOwner;

// The preferences file, written off the interface thread: every write is flushed to disk, which
// takes a few milliseconds on a quiet disk and a tenth of a second on a busy one. Changes land in
// the order they were made; the destructor waits for those still pending, and the application's
// end waits for them even while something still holds this file, so none is lost or cut short.
class PreferencesFile {
public:
    explicit PreferencesFile(QString path);
    ~PreferencesFile();

    // Each resolves to whether the change reached the disk.
    QFuture<bool> set(QString key, QString value);
    QFuture<bool> remove(QString key);

    PreferencesFile(const PreferencesFile &) = delete;
    PreferencesFile &operator=(const PreferencesFile &) = delete;

private:
    QFuture<bool> write(QString key, std::optional<QString> value);

    const QString _path;
    // In order: a later change can never be overtaken by an earlier one.
    platform::system::SerialWork _writer;
};

} // namespace nestara
