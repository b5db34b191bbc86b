// The entity tags inside one process: the hash agrees with the published XXH64 values, a tag
// changes with any byte of the body, and only successful GET and HEAD replies are made conditional.

#include "server/api/body_hash.h"
#include "server/api/conditional_get.h"

#include <QtTest>

#include <string>

namespace nestara::test {

using namespace nestara::server;

namespace {

// Carries the If-None-Match value as given; the path is fixed because the cases here vary only the
// method and the reply.
HttpRequest request(const std::string &method, const std::string &ifNoneMatch)
{
    HttpRequest request;
    request.method = method;
    request.path = "/api/v1/cities";
    request.headers.add("If-None-Match", ifNoneMatch);
    return request;
}

// The name is compared byte for byte, so a field spelled "etag" would not count as "ETag".
bool hasHeader(const HttpResponse &response, const std::string &name)
{
    for (const auto &field : response.headers) {
        if (field.first == name)
            return true;
    }
    return false;
}

} // namespace

class ServerValidatorsTest : public QObject {
    Q_OBJECT

private slots:
    void hashMatchesTheReferenceValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint64>("hash");
        // Values published with the XXH64 algorithm (seed 0); the last is longer than one stripe.
        QTest::newRow("empty") << QByteArray() << quint64(0xEF46DB3751D8E999ULL);
        QTest::newRow("one byte") << QByteArray("a") << quint64(0xD24EC4F1A98C6E5BULL);
        QTest::newRow("three bytes") << QByteArray("abc") << quint64(0x44BC2CF5AD770999ULL);
        // These 39 bytes are one full 32-byte stripe and a tail of 7, which XXH64 takes as one
        // 4-byte word and three single bytes. The shorter rows skip the stripe loop altogether.
        QTest::newRow("several stripes") << QByteArray("Nobody inspects the spammish repetition")
                                         << quint64(0xFBCEA83C8A378BF1ULL);
    }

    void hashMatchesTheReferenceValues()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(quint64, hash);
        // The length is passed along with the pointer, so the empty row hashes zero bytes and no
        // terminator slips in.
        QCOMPARE(bodyHash(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))), hash);
    }

    void aTagChangesWithAnyByte()
    {
        // Long enough for whole stripes and every kind of tail.
        std::string body;
        // 77 bytes are two 32-byte stripes and a tail of 13, which is taken as 8 + 4 + 1. The
        // characters run from '0' to 'Z' and start over at byte 43.
        for (int i = 0; i < 77; ++i)
            body += static_cast<char>('0' + i % 43);
        const std::string tag = entityTag(body);
        // Equal text in another buffer must give the same tag, or a client's stored tag would stop
        // matching.
        QCOMPARE(entityTag(std::string(body)), tag);
        for (std::size_t i = 0; i < body.size(); ++i) {
            std::string changed = body;
            // Flipping the lowest bit guarantees a different byte: '0' (48) becomes '1' (49).
            changed[i] = static_cast<char>(changed[i] ^ 1);
            QVERIFY2(entityTag(changed) != tag, qPrintable(QStringLiteral("byte %1").arg(i)));
        }
        QVERIFY(entityTag(body + ' ') != tag);
        QVERIFY(entityTag(body.substr(1)) != tag);
    }

    void onlySuccessfulReadsAreConditional_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("answered");
        QTest::addColumn<bool>("tagged");
        QTest::newRow("GET 200") << "GET" << 200 << 304 << true;
        QTest::newRow("HEAD 200") << "HEAD" << 200 << 304 << true;
        QTest::newRow("POST 200") << "POST" << 200 << 200 << false;
        QTest::newRow("PUT 200") << "PUT" << 200 << 200 << false;
        QTest::newRow("GET 404") << "GET" << 404 << 404 << false;
        QTest::newRow("GET 500") << "GET" << 500 << 500 << false;
        QTest::newRow("GET 503") << "GET" << 503 << 503 << false;
    }

    void onlySuccessfulReadsAreConditional()
    {
        QFETCH(QString, method);
        QFETCH(int, status);
        QFETCH(int, answered);
        QFETCH(bool, tagged);
        // In If-None-Match, "*" matches whatever the server holds, so an eligible reply must
        // become 304 without the test knowing its tag. The other rows send the same header and
        // must come back as they were.
        const HttpResponse reply =
            withConditionalGet(request(method.toStdString(), "*"), HttpResponse{status, {}, R"({"detail":"x"})"});
        QCOMPARE(reply.status, answered);
        QCOMPARE(hasHeader(reply, "ETag"), tagged);
        QCOMPARE(hasHeader(reply, "Cache-Control"), tagged);
        // A 304 drops the body yet keeps both headers checked above; the sample body is not empty,
        // so a lost body shows.
        QCOMPARE(reply.body.empty(), answered == 304);
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerValidatorsTest)
#include "test_server_validators.moc"
