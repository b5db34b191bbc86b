// The family's kept replies: on disk per sign-in and owner-only, bounded, and what the client sends
// and shows with them: If-None-Match, a 304 read as the kept reply, and the kept reply as the last
// known value when the service cannot be reached (never on a 4xx).

#include "app/core/network/api_client.h"
#include "app/core/storage/reply_cache.h"
#include "tests/support/await.h"
#include "tests/support/fake_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace nestara;
using namespace nestara::test;
using platform::json::Json;

namespace {

// Readable and writable (and for a folder, enterable) by its owner, by nobody else.
bool ownerOnly(const QFileInfo &info, bool folder)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (folder)
        owner |= QFileDevice::ExeOwner;
    return !(info.permissions() & others) && (info.permissions() & owner) == owner;
}

// The family's name as the service sends it; throws DecodeError on anything else.
QString nameOf(const Json &body)
{
    return QString::fromStdString(platform::json::requireString(platform::json::requireObject(body), "name"));
}

struct Kept {
    QTemporaryDir dir;
    QString signIn = QStringLiteral("token-a");
    std::shared_ptr<ReplyCache> cache =
        std::make_shared<ReplyCache>(dir.filePath(QStringLiteral("replies")), [this] { return std::optional(signIn); });
};

struct Client {
    explicit Client(const std::shared_ptr<ReplyCache> &cache)
        : api(service.start() ? service.baseUrl() : QString(), [] { return std::optional(QStringLiteral("token-a")); },
              {}, ApiClient::Options{}, cache)
    {
    }
    FakeService service;
    ApiClient api;

    QCoro::Task<QString> name() { return api.fetch<QString>(QStringLiteral("/me"), QUrlQuery(), nameOf); }
};

// Sets when the reply kept for `key` was last confirmed (its file's time).
bool setConfirmedAt(const ReplyCache &cache, const QString &key, const QDateTime &at)
{
    for (const QFileInfo &info : QDir(cache.familyFolder()).entryInfoList(QDir::Files)) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadWrite))
            continue;
        file.readLine();
        if (file.readLine() == key.toUtf8() + '\n')
            return file.setFileTime(at, QFileDevice::FileModificationTime);
    }
    return false;
}

// The tag of the reply kept for `key`; empty when none is.
QByteArray tagOf(const ReplyCache &cache, const QString &key)
{
    const auto entry = cache.find(key);
    return entry ? entry->etag : QByteArray();
}

ScriptedReply withTag(int status, const QByteArray &body, const QByteArray &tag)
{
    ScriptedReply reply = ScriptedReply::json(status, body);
    reply.extraHeaders = {{"ETag", tag}};
    return reply;
}

} // namespace

class TestReplyCache : public QObject {
    Q_OBJECT

private slots:
    // Kept per sign-in, in folders and files only their owner can read; another sign-in finds
    // nothing, and nobody signed in keeps nothing.
    void repliesAreKeptPerSignInForTheOwnerOnly()
    {
        Kept kept;
        kept.cache->store(QStringLiteral("/me"), "{\"name\": \"مریم\"}", "\"v1\"");
        const auto entry = kept.cache->find(QStringLiteral("/me"));
        QVERIFY(entry);
        QCOMPARE(entry->body, QByteArray("{\"name\": \"مریم\"}"));
        QCOMPARE(entry->etag, QByteArray("\"v1\""));
        QCOMPARE(tagOf(*kept.cache, QStringLiteral("/me")), QByteArray("\"v1\""));
        QVERIFY(qAbs(entry->confirmedAt.secsTo(QDateTime::currentDateTime())) < 60);

        const QString folder = kept.cache->familyFolder();
        QVERIFY(!folder.contains(kept.signIn));
        QVERIFY(ownerOnly(QFileInfo(folder), true));
        QVERIFY(ownerOnly(QFileInfo(kept.cache->root()), true));
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(ownerOnly(files.front(), false));
        QVERIFY(!files.front().fileName().contains(QStringLiteral("me")));

        kept.signIn = QStringLiteral("token-b");
        QVERIFY(!kept.cache->find(QStringLiteral("/me")));
        kept.signIn.clear();
        kept.cache->store(QStringLiteral("/cities"), "[]", {});
        QVERIFY(!kept.cache->find(QStringLiteral("/cities")));

        kept.cache->clear();
        QVERIFY(!QFileInfo::exists(kept.cache->root()));
    }

    // A sign-out's replies can no longer be read once clear() returns, the same family signing
    // in again starts empty, and nothing of them stays on disk; neither do those of a run that
    // ended before they were all deleted.
    void clearedRepliesLeaveTheDiskAndSoDoThoseOfARunCutShort()
    {
        Kept kept;
        const QString cacheFolder = kept.dir.path();
        // What a run cut short left behind, with the name clear() gives a folder it moves aside.
        const QString leftover = QDir(cacheFolder).filePath(QStringLiteral("replies.deleted-earlier/family"));
        QVERIFY(QDir().mkpath(leftover));
        QFile left(QDir(leftover).filePath(QStringLiteral("reply")));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        const auto onDisk = [&cacheFolder] {
            return QDir(cacheFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        const QString untouched = QDir(cacheFolder).filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(untouched));

        for (const char *key : {"/me", "/me/family", "/cities"})
            kept.cache->store(QLatin1String(key), "{}", {});
        kept.cache->clear();
        QVERIFY(!QFileInfo::exists(kept.cache->root()));
        QVERIFY(!kept.cache->find(QStringLiteral("/me")));
        QTRY_COMPARE(onDisk(), QStringList{QStringLiteral("other")});

        QVERIFY(QDir().mkpath(leftover));
        const ReplyCache next(kept.cache->root(), [] { return std::optional(QStringLiteral("token-a")); });
        QTRY_COMPARE(onDisk(), QStringList{QStringLiteral("other")});
    }

    // Past the bound the replies confirmed longest ago go first; the one just written stays.
    void theOldestRepliesGoPastTheBound()
    {
        QTemporaryDir dir;
        // Room for three replies of 1,000 bytes and their headers, not four.
        ReplyCache cache(dir.path(), [] { return std::optional(QStringLiteral("t")); }, 3100);
        const QByteArray body(1000, 'x');
        for (const char *key : {"/a", "/b", "/c"})
            cache.store(QLatin1String(key), body, {});
        // Ages told by the files' times.
        const QDateTime now = QDateTime::currentDateTime();
        const auto age = [&](const char *key, int seconds) {
            QVERIFY(setConfirmedAt(cache, QLatin1String(key), now.addSecs(-seconds)));
        };
        age("/a", 10);
        age("/b", 30);
        age("/c", 20);
        cache.store(QStringLiteral("/d"), body, {});
        QVERIFY(!cache.find(QStringLiteral("/b")));
        for (const char *key : {"/a", "/c", "/d"})
            QVERIFY2(cache.find(QLatin1String(key)), key);
    }

    // A file whose header names another key (or no key) is never taken for the asked one.
    void aFileOfAnotherKeyIsNotRead()
    {
        Kept kept;
        kept.cache->store(QStringLiteral("/me"), "{}", "\"v1\"");
        const QString file = QDir(kept.cache->familyFolder()).entryInfoList(QDir::Files).front().absoluteFilePath();
        for (const QByteArray &content : {QByteArray("nestara-reply 1\n/cities\n\"v1\"\n{}"), QByteArray("{}"), QByteArray()}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
            f.close();
            QVERIFY(!kept.cache->find(QStringLiteral("/me")));
            QCOMPARE(tagOf(*kept.cache, QStringLiteral("/me")), QByteArray());
        }
    }

    // The next GET carries the kept reply's tag; a 304 is that reply, decoded again, and confirmed
    // as current now; a changed reply replaces it.
    void aConditionalGetReadsA304AsTheKeptReply()
    {
        Kept kept;
        Client client(kept.cache);
        client.service.enqueue(withTag(200, R"({"name": "مریم"})", "\"v1\""));
        QCOMPARE(await(client.name()), QStringLiteral("مریم"));
        QVERIFY(!client.service.lastRequest().hasHeader("if-none-match"));

        QVERIFY(setConfirmedAt(*kept.cache, QStringLiteral("/me"), QDateTime::currentDateTime().addDays(-2)));
        client.service.enqueue(withTag(304, {}, "\"v1\""));
        QCOMPARE(await(client.name()), QStringLiteral("مریم"));
        QCOMPARE(client.service.lastRequest().header("if-none-match"), QByteArray("\"v1\""));
        QVERIFY(kept.cache->find(QStringLiteral("/me"))->confirmedAt.secsTo(QDateTime::currentDateTime()) < 60);

        client.service.enqueue(withTag(200, R"({"name": "زهرا"})", "\"v2\""));
        QCOMPARE(await(client.name()), QStringLiteral("زهرا"));
        QCOMPARE(client.service.lastRequest().header("if-none-match"), QByteArray("\"v1\""));
        QCOMPARE(tagOf(*kept.cache, QStringLiteral("/me")), QByteArray("\"v2\""));
    }

    // A reply that does not decode is not kept, so the last good one stays.
    void aReplyThatDoesNotDecodeIsNotKept()
    {
        Kept kept;
        Client client(kept.cache);
        client.service.enqueue(withTag(200, R"({"name": "مریم"})", "\"v1\""));
        await(client.name());
        client.service.enqueue(withTag(200, R"({"title": 3})", "\"v2\""));
        QVERIFY_THROWS_EXCEPTION(platform::json::DecodeError, await(client.name()));
        QCOMPARE(tagOf(*kept.cache, QStringLiteral("/me")), QByteArray("\"v1\""));
    }

    void whatAFailureBrings_data()
    {
        QTest::addColumn<ScriptedReply>("failure");
        QTest::addColumn<bool>("lastKnown");
        QTest::newRow("503") << ScriptedReply::json(503, R"({"detail": "x"})") << true;
        QTest::newRow("500, not JSON") << ScriptedReply::text(500, "<html>") << true;
        QTest::newRow("connection dropped") << ScriptedReply::dropped() << true;
        QTest::newRow("404") << ScriptedReply::json(404, R"({"detail": "x"})") << false;
        QTest::newRow("422") << ScriptedReply::json(422, R"({"detail": "x"})") << false;
        QTest::newRow("401") << ScriptedReply::json(401, R"({"detail": "x"})") << false;
    }

    // The service unreachable or failing with 5xx: the kept reply as the last known value, with
    // when it was current and the failure. A 4xx is an answer: the failure alone.
    void whatAFailureBrings()
    {
        QFETCH(ScriptedReply, failure);
        QFETCH(bool, lastKnown);
        Kept kept;
        Client client(kept.cache);
        client.service.enqueue(withTag(200, R"({"name": "مریم"})", "\"v1\""));
        await(client.name());
        const QDateTime confirmed = kept.cache->find(QStringLiteral("/me"))->confirmedAt;
        client.service.route("GET", "/me", failure); // Qt asks again once on a dropped connection
        try {
            await(client.name());
            QFAIL("the failure was not reported");
        } catch (platform::state::LastKnownValue<QString> &known) {
            QVERIFY(lastKnown);
            QCOMPARE(known.value(), QStringLiteral("مریم"));
            QCOMPARE(known.asOf(), confirmed);
            QVERIFY(isRequestFailure(known.cause()));
        } catch (const RequestFailure &) {
            QVERIFY(!lastKnown);
        }
    }

    void theServiceStoppedBringsTheLastKnownValue()
    {
        Kept kept;
        Client client(kept.cache);
        client.service.enqueue(withTag(200, R"({"name": "مریم"})", "\"v1\""));
        await(client.name());
        client.service.stop();
        QVERIFY_THROWS_EXCEPTION(platform::state::LastKnownValue<QString>, await(client.name()));
        // Nothing kept for another request: the failure alone.
        QVERIFY_THROWS_EXCEPTION(RequestFailure,
                                 await(client.api.fetch<QString>(QStringLiteral("/me/family"), QUrlQuery(), nameOf)));
    }

    // A kept reply this version cannot read (kept by another one): the 304 that brings it back
    // fails once, and the next request asks without a tag and gets the reply whole.
    void aKeptReplyThatNoLongerDecodesIsForgotten()
    {
        Kept kept;
        Client client(kept.cache);
        kept.cache->store(QStringLiteral("/me"), R"({"title": 1})", "\"v1\"");
        client.service.enqueue(withTag(304, {}, "\"v1\""));
        QVERIFY_THROWS_EXCEPTION(platform::json::DecodeError, await(client.name()));
        QCOMPARE(client.service.lastRequest().header("if-none-match"), QByteArray("\"v1\""));
        QVERIFY(!kept.cache->find(QStringLiteral("/me")));
        client.service.enqueue(withTag(200, R"({"name": "مریم"})", "\"v2\""));
        QCOMPARE(await(client.name()), QStringLiteral("مریم"));
        QVERIFY(!client.service.lastRequest().hasHeader("if-none-match"));
    }

    // A kept reply cut short is not asked for by its tag: the next request asks for the whole
    // reply, which replaces it.
    void aKeptReplyCutShortIsAskedForWhole()
    {
        Kept kept;
        Client client(kept.cache);
        client.service.enqueue(withTag(200, R"({"name": "مریم"})", "\"v1\""));
        await(client.name());
        QFile file(QDir(kept.cache->familyFolder()).entryInfoList(QDir::Files).front().absoluteFilePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray whole = file.readAll();
        file.resize(whole.size() - 3); // no longer JSON
        file.close();
        client.service.enqueue(withTag(200, R"({"name": "زهرا"})", "\"v2\""));
        QCOMPARE(await(client.name()), QStringLiteral("زهرا"));
        QVERIFY(!client.service.lastRequest().hasHeader("if-none-match"));
        QCOMPARE(tagOf(*kept.cache, QStringLiteral("/me")), QByteArray("\"v2\""));
    }

    void aReplyAfterASignOutIsNotKept_data()
    {
        QTest::addColumn<QString>("next"); // who is signed in when the reply comes
        QTest::newRow("nobody") << QString();
        QTest::newRow("another family") << QStringLiteral("token-b");
    }

    // A reply that comes after its family signed out is handed to its caller (whose value the
    // sign-out has dropped) but never written: neither back into the folder that was removed nor
    // into the next family's; and a 304 still reads what was kept when it was asked.
    void aReplyAfterASignOutIsNotKept()
    {
        QFETCH(QString, next);
        for (const int status : {200, 304}) {
            Kept kept;
            Client client(kept.cache);
            client.service.enqueue(withTag(200, R"({"name": "مریم"})", "\"v1\""));
            await(client.name());
            ScriptedReply late = withTag(status, status == 200 ? R"({"name": "زهرا"})" : "", "\"v2\"");
            late.delayMs = 200;
            client.service.enqueue(late);
            auto asking = client.name();
            QVERIFY(client.service.waitForRequests(2));
            kept.cache->clear();
            kept.signIn = next;
            QCOMPARE(await(std::move(asking)), status == 200 ? QStringLiteral("زهرا") : QStringLiteral("مریم"));
            if (next.isEmpty())
                QVERIFY(!QFileInfo::exists(kept.cache->root()));
            else
                QVERIFY(!kept.cache->find(QStringLiteral("/me")));
        }
    }
};

QTEST_MAIN(TestReplyCache)
#include "test_reply_cache.moc"
