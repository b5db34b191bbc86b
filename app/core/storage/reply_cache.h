#pragma once

#include "platform/state/container.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace nestara {

// The replies the signed-in family has already seen, kept on disk so that they can be shown
// without a connection and asked for again with If-None-Match.
//
// Each family's replies live in a folder of their own under `root`, named by a one-way hash of the
// sign-in, readable by the owner only; nothing is kept while nobody is signed in. A reply is one
// file named by a hash of its key (never by the key itself, which comes from outside), holding the
// key, the reply's ETag and its body; the file's modification time is when the reply was last
// known to be current. Past `maxBytes` the replies confirmed longest ago go first.
class ReplyCache {
public:
    using SignInReader = std::function<std::optional<QString>()>;

    struct Entry {
        QByteArray etag;
        QByteArray body;
        QDateTime confirmedAt;
    };

    static constexpr qint64 kDefaultMaxBytes = 32 * 1024 * 1024;

    ReplyCache(QString root, SignInReader readSignIn, qint64 maxBytes = kDefaultMaxBytes);

    std::optional<Entry> find(const QString &key) const;

    void store(const QString &key, const QByteArray &body, const QByteArray &etag);
    // The service answered 304: the kept reply is current as of now.
    void confirm(const QString &key);
    void remove(const QString &key);

    // Deletes every family's replies from disk (sign-out): none can be read once this returns,
    // though the files may take a moment longer to leave the disk.
    void clear();

    const QString &root() const { return _root; }
    // The signed-in family's folder; empty while nobody is signed in.
    QString familyFolder() const;

private:
    QString fileFor(const QString &key) const;
    void evictBeyondLimit(const QString &folder, const QString &kept) const;

    QString _root;
    SignInReader _readSignIn;
    qint64 _maxBytes;
};

// Where the replies are kept: the application's cache folder (tests point it at a temporary one).
// Where the application keeps replies: "replies" in the user's cache folder (on Windows under
// %LOCALAPPDATA%); empty when the system names none.
QString defaultReplyCacheFolder();
extern const platform::state::Provider<QString> replyCacheFolderProvider;
extern const platform::state::Provider<std::shared_ptr<ReplyCache>> replyCacheProvider;

} // namespace nestara
