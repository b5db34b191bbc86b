#include "app/core/storage/reply_cache.h"

#include "app/core/storage/token_storage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace nestara {

namespace {

// The first line of every kept reply, so a file of another format is never read as one.
constexpr QByteArrayView kMagic = "nestara-reply 1";

constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString hashHex(const QByteArray &salt, const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(salt + text.toUtf8(), QCryptographicHash::Sha256).toHex().left(40));
}

bool ensureOwnerOnlyFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, kOwnerOnlyFolder);
}

struct Header {
    QString key;
    QByteArray etag;
};

QByteArray readLine(QFile &file)
{
    QByteArray line = file.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    return line;
}

// Reads the three header lines; the file is left at the start of the body.
std::optional<Header> readHeader(QFile &file)
{
    if (readLine(file) != kMagic)
        return std::nullopt;
    const QByteArray key = readLine(file);
    const QByteArray etag = readLine(file);
    if (key.isEmpty())
        return std::nullopt;
    return Header{QString::fromUtf8(key), etag};
}

// Folders moved aside by clear(), waiting to be deleted: beside the root, named after it.
QString asidePrefix(const QString &root) { return QFileInfo(root).fileName() + QStringLiteral(".deleted-"); }

QFileInfoList foldersAside(const QString &root)
{
    const QFileInfo info(root);
    return QDir(info.path()).entryInfoList({asidePrefix(root) + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Deletes them on a pool thread; the application waits for the pool as it quits.
void deleteFoldersAside(const QString &root)
{
    QThreadPool::globalInstance()->start([root] {
        for (const QFileInfo &folder : foldersAside(root))
            QDir(folder.absoluteFilePath()).removeRecursively();
    });
}

} // namespace

ReplyCache::ReplyCache(QString root, SignInReader readSignIn, qint64 maxBytes)
    : _root(std::move(root)), _readSignIn(std::move(readSignIn)), _maxBytes(maxBytes)
{
    // Left by a run that ended before its sign-out's replies were all deleted.
    if (!_root.isEmpty() && !foldersAside(_root).isEmpty())
        deleteFoldersAside(_root);
}

QString ReplyCache::familyFolder() const
{
    const std::optional<QString> signIn = _readSignIn ? _readSignIn() : std::nullopt;
    if (_root.isEmpty() || !signIn || signIn->isEmpty())
        return {};
    return QDir(_root).filePath(hashHex("nestara family folder\n", *signIn));
}

QString ReplyCache::fileFor(const QString &key) const
{
    const QString folder = familyFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(hashHex("nestara reply\n", key));
}

std::optional<ReplyCache::Entry> ReplyCache::find(const QString &key) const
{
    QFile file(fileFor(key));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<Header> header = readHeader(file);
    if (!header || header->key != key)
        return std::nullopt;
    return Entry{header->etag, file.readAll(), QFileInfo(file).lastModified()};
}

void ReplyCache::store(const QString &key, const QByteArray &body, const QByteArray &etag)
{
    const QString path = fileFor(key);
    if (path.isEmpty() || key.contains(u'\n') || etag.contains('\n') || etag.contains('\r'))
        return;
    const QString folder = QFileInfo(path).path();
    if (!ensureOwnerOnlyFolder(_root) || !ensureOwnerOnlyFolder(folder))
        return;
    // Written aside and renamed into place, so a reply is never read while half written. There is
    // no sync to disk: a kept reply is worth no wait on the interface thread, and one cut short by
    // a power cut does not parse, so it is never shown.
    QString part;
    {
        QTemporaryFile file(QDir(folder).filePath(QStringLiteral("XXXXXX.part")));
        if (!file.open())
            return;
        file.setPermissions(kOwnerOnlyFile);
        file.write(kMagic.data(), kMagic.size());
        file.write("\n");
        file.write(key.toUtf8() + '\n');
        file.write(etag + '\n');
        file.write(body);
        if (!file.flush() || file.error() != QFileDevice::NoError)
            return; // the temporary file removes itself
        // A closed temporary file keeps its handle open until it is destroyed, and Windows
        // renames no file that is open: the rename comes after this scope.
        file.setAutoRemove(false);
        part = file.fileName();
    }
    std::error_code failed;
    std::filesystem::rename(std::filesystem::path(part.toStdU16String()), std::filesystem::path(path.toStdU16String()),
                            failed);
    if (failed) {
        QFile::remove(part);
        return;
    }
    evictBeyondLimit(folder, path);
}

void ReplyCache::confirm(const QString &key)
{
    QFile file(fileFor(key));
    if (!file.fileName().isEmpty() && file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
}

void ReplyCache::remove(const QString &key)
{
    if (const QString path = fileFor(key); !path.isEmpty())
        QFile::remove(path);
}

// Moved aside in one step, so nothing of it is read again, and deleted on another thread: a file
// at a time, on a busy disk, would hold the sign-out for tens of milliseconds.
void ReplyCache::clear()
{
    if (_root.isEmpty() || !QFileInfo::exists(_root))
        return;
    const QString aside = QFileInfo(_root).dir().filePath(asidePrefix(_root) + QUuid::createUuid().toString(QUuid::Id128));
    if (!QDir().rename(_root, aside)) {
        QDir(_root).removeRecursively();
        return;
    }
    deleteFoldersAside(_root);
}

void ReplyCache::evictBeyondLimit(const QString &folder, const QString &kept) const
{
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo &file : files)
        total += file.size();
    for (const QFileInfo &file : files) {
        if (total <= _maxBytes)
            break;
        if (file.absoluteFilePath() == QFileInfo(kept).absoluteFilePath())
            continue;
        if (QFile::remove(file.absoluteFilePath()))
            total -= file.size();
    }
}

QString defaultReplyCacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("replies"));
}

const platform::state::Provider<QString> replyCacheFolderProvider{
    "replyCacheFolder", [](platform::state::Ref &) { return defaultReplyCacheFolder(); }};

const platform::state::Provider<std::shared_ptr<ReplyCache>> replyCacheProvider{
    "replyCache", [](platform::state::Ref &ref) {
        const auto tokens = ref.watch(tokenStorageProvider);
        return std::make_shared<ReplyCache>(ref.watch(replyCacheFolderProvider), [tokens] { return tokens->read(); });
    }};

} // namespace nestara
