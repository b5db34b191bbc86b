#pragma once

#include <QFile>
#include <QFuture>
#include <QString>
#include <QThreadPool>

#include <optional>

namespace nestara {

// The file may hold the token where no credential store exists: readable by its owner only.
inline constexpr QFile::Permissions kOwnerOnlyPreferences = QFile::ReadOwner | QFile::WriteOwner;

// The preferences file, written off the interface thread: every write is flushed to disk, which
// takes a few milliseconds on a quiet disk and a tenth of a second on a busy one. Changes land in
// the order they were made; the destructor waits for those still pending, so none is lost at exit.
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
    // One thread: a later change can never be overtaken by an earlier one.
    QThreadPool _writer;
};

} // namespace nestara
