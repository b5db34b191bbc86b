// The service under hostile or careless clients: bodies of unknown or compressed size, bursts of
// connections, repeated sign-ins, sessions that outlive their use (framing and slow or idle
// connections: test_server_hostile_clients).

#include "tests/server/http_client.h"
#include "tests/server/server_harness.h"
#include "tests/server/story_review_tool.h"

#include <zlib.h>

#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace nestara::test {

namespace {

// Packs the text in one call into a buffer sized for the worst case, then cuts the buffer to the
// bytes written.
std::string gzipped(const std::string &text)
{
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer in place
    // of its own, as Content-Encoding: gzip requires.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() needs the initialised stream, since the bound depends on its settings. With
    // that much room a single deflate() with Z_FINISH can take all the input.
    std::string out(deflateBound(&stream, text.size()), '\0');
    // zlib declares next_in without const but does not write through it.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A sign-in body far beyond the size limit once decoded, that is still a valid sign-in.
std::string paddedSignIn()
{
    // The 204800 spaces pack down to very little. Because the body stays a valid sign-in, a server
    // that failed to refuse it could answer with a token, which is what the tests look for.
    return Json{{"phone", "09121112233"}, {"pad", std::string(200 * 1024, ' ')}}.dump();
}

// Frames the body as HTTP chunks: the size in hexadecimal, the bytes, and a chunk of size zero at
// the end. paddedSignIn() is 204832 bytes long, which gives 25 chunks headed 2000 and a last one
// headed 20. An empty body gives the closing chunk alone.
std::string chunked(const std::string &body)
{
    std::string out;
    constexpr std::size_t kChunk = 8192;
    for (std::size_t at = 0; at < body.size(); at += kChunk) {
        // substr() stops at the end of the text, so the last piece may be shorter.
        const std::string piece = body.substr(at, kChunk);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        out += size + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// Opens a plain TCP connection to this machine and returns its descriptor, which the caller must
// close, or -1 when nothing accepts the connection.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The descriptor exists even when the connection fails, so it is closed before the failure is
    // reported.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A self-signed certificate for 127.0.0.1 and its key; false when openssl is missing or fails.
// The options that serve HTTPS with a new certificate for 127.0.0.1 made in `dir` (the certificate
// is dir/cert.pem); empty when openssl could not make one.
QStringList tlsOptions(const QTemporaryDir &dir)
{
    const QString certificate = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    // With -nodes the key is written without a passphrase, so the server can read it without
    // asking. Both files vanish with dir, which must therefore outlive the server that uses them.
    openssl.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                              "/CN=127.0.0.1", "-keyout", key, "-out", certificate});
    // waitForFinished() also returns false when the program could not be started, so a missing
    // openssl ends here too.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return {};
    return {QStringLiteral("--tls-cert"), certificate, QStringLiteral("--tls-key"), key};
}

// Answered requests of this process's test log lines.
int countLines(const QByteArray &log, const QByteArray &needle)
{
    // Counts lines and not occurrences: a line that holds the needle twice adds one.
    int count = 0;
    for (const QByteArray &line : log.split('\n'))
        count += line.contains(needle) ? 1 : 0;
    return count;
}

} // namespace

// Each test that needs a server starts its own, because the tests use up limits, fill the disk,
// stop the process or need options that would disturb the others.
class ServerHardeningTest : public QObject {
    Q_OBJECT

private slots:
    // Sends the same oversized sign-in in two ways that hide its size from Content-Length, and
    // expects a refusal with no token for both.
    void bodiesOfUnknownOrEncodedSizeAreRefused()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));
        const std::string body = paddedSignIn();
        // Stops before the framing headers, which each of the two requests adds for itself.
        const std::string head = "POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                 "Content-Type: application/json\r\n";

        // A chunked body does not announce its length, so no header says that it is too large.
        const std::string chunkedReply = rawExchange(server.port(), head + "Transfer-Encoding: chunked\r\n\r\n" + chunked(body));
        QCOMPARE(statusOf(chunkedReply), 413);
        QVERIFY(chunkedReply.find("access_token") == std::string::npos);

        const std::string packed = gzipped(body);
        QVERIFY(packed.size() < 64 * 1024); // small on the wire, large once inflated
        const std::string gzipReply = rawExchange(
            server.port(), head + "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(packed.size()) +
                               "\r\n\r\n" + packed);
        // The encoding itself is refused, hence 415 and not 413: the length announced is that of
        // the packed bytes and says nothing about the size once inflated.
        QCOMPARE(statusOf(gzipReply), 415);
        QVERIFY(gzipReply.find("access_token") == std::string::npos);

        // Both refusals carry a sentence the client can show, and the service is still there.
        QVERIFY(isPersianText(chunkedReply) && isPersianText(gzipReply));
        ApiSession family(server.port());
        // The same phone signs in with an ordinary body, so the number was not the reason for the
        // refusals.
        QVERIFY(!family.login("09121112233").is_null());
    }

    // Asks the system, not the server, for the queue length of the listening socket. A short queue
    // would turn connections away in a burst before the service saw them.
    void listensWithTheSystemBacklog()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));
        QProcess ss;
        // -H leaves out the heading, so the first line of the output is the socket itself, and the
        // filter keeps just the one on this server's port.
        ss.start(QStringLiteral("ss"), {QStringLiteral("-ltnH"), QStringLiteral("sport = :%1").arg(server.port())});
        QVERIFY2(ss.waitForFinished(10000), "ss (iproute2) is needed for this test");
        // State, Recv-Q, Send-Q (the backlog of a listening socket), local and peer address.
        const QStringList columns = QString::fromUtf8(ss.readAllStandardOutput()).simplified().split(' ');
        // Splitting empty output still gives one empty column, so the count is checked before the
        // third is read.
        QVERIFY2(columns.size() >= 3, qPrintable(columns.join(' ')));
        QVERIFY2(columns[2].toInt() >= 128, qPrintable(columns.join(' ')));
    }

    // With 2 sign-ins per phone and 4 per address, the first phone uses two and its third try is
    // refused. Two other phones then bring the address to four, and a fourth phone is refused on
    // its first try. This adds up only if the refused try is not counted against the address.
    void signInsAreThrottledPerPhoneAndPerAddress()
    {
        ServerProcess server;
        QVERIFY2(server.start({"--sign-ins-per-phone", "2", "--sign-ins-per-address", "4"}), qPrintable(server.lastError()));
        ApiSession family(server.port());
        QCOMPARE(family.post("/auth/login", Json{{"phone", "09121000001"}}).status, 200);
        QCOMPARE(family.post("/auth/login", Json{{"phone", "09121000001"}}).status, 200);

        // Sent without the session so that the reply's headers can be read.
        const ClientReply refused =
            httpRequest(server.port(), "POST", "/api/v1/auth/login", {}, Json{{"phone", "09121000001"}}.dump());
        QCOMPARE(refused.status, 429);
        // atoi() gives 0 for a missing header or one that does not begin with a number, which the
        // next check rejects. The wait may be at most 900 seconds.
        const int retryAfter = std::atoi(refused.header("Retry-After").c_str());
        QVERIFY2(retryAfter > 0 && retryAfter <= 15 * 60, refused.header("Retry-After").c_str());
        QVERIFY(isPersianText(Json::parse(refused.body).value("detail", std::string())));

        // Other phones from the same address, until the address has used its share.
        QCOMPARE(family.post("/auth/login", Json{{"phone", "09121000002"}}).status, 200);
        QCOMPARE(family.post("/auth/login", Json{{"phone", "09121000003"}}).status, 200);
        // This phone has not been used before, so the limit of the address is what refuses it.
        QCOMPARE(family.post("/auth/login", Json{{"phone", "09121000004"}}).status, 429);
    }

    // The limit per phone counts the phone together with the address it is used from: three
    // sign-ins from one address exhaust it there, while the same phone still gets in from another.
    void aStrangerElsewhereDoesNotLockAFamilyOut()
    {
        ServerProcess server;
        // All requests of this test come from the same machine, so the server has to be told to
        // take the client's address from the proxy header.
        QVERIFY2(server.start({"--sign-ins-per-phone", "3", "--behind-local-proxy", "yes"}), qPrintable(server.lastError()));
        const std::string body = Json{{"phone", "09121000009"}}.dump();
        const auto signInFrom = [&](const std::string &address) {
            return httpRequest(server.port(), "POST", "/api/v1/auth/login", {{"X-Forwarded-For", address}}, body).status;
        };
        for (int i = 0; i < 3; ++i)
            QCOMPARE(signInFrom("203.0.113.5"), 200);
        QCOMPARE(signInFrom("203.0.113.5"), 429);
        QCOMPARE(signInFrom("198.51.100.7"), 200); // the family, at home
    }

    // Covers the two ways a session ends before its owner signs out: by lying unused, and by a
    // command run beside the server.
    void idleSessionsEndAndCanBeRevoked()
    {
        ServerProcess server;
        QVERIFY2(server.start({"--session-idle", "2s"}), qPrintable(server.lastError()));
        ApiSession idle(server.port());
        QVERIFY(!idle.login("09122000001").is_null());
        // Shows that the token works before the wait, so the 401 after it is due to the idle time.
        QCOMPARE(idle.get("/me").status, 200);
        // Well over the limit of two seconds, so that timers with a coarse step do not decide the
        // result.
        std::this_thread::sleep_for(std::chrono::milliseconds(3200));
        QCOMPARE(idle.get("/me").status, 401);

        // Two separate sessions of one phone, because revoking has to end both.
        ApiSession phone(server.port());
        ApiSession laptop(server.port());
        QVERIFY(!phone.login("09122000002").is_null());
        QVERIFY(!laptop.login("09122000002").is_null());
        QVERIFY(server.isRunning());

        QProcess revoke;
        // A second process changes the database while the server runs. The server must notice at
        // the next request, so it cannot rely on a copy of the sessions made earlier.
        revoke.start(QStringLiteral(NESTARA_SERVER_BINARY),
                     {"sessions", "revoke", "--phone", "09122000002", "--db", server.databasePath()});
        QVERIFY(revoke.waitForFinished(20000));
        QCOMPARE(revoke.exitCode(), 0);
        // The count matters: sessions here also end after two idle seconds, so the 401 replies
        // alone would not prove that the command ended them.
        QVERIFY2(revoke.readAllStandardOutput().contains("revoked 2"), "both sessions of the family end");
        QCOMPARE(phone.get("/me").status, 401);
        QCOMPARE(laptop.get("/me").status, 401);
    }

    // A mistyped --db must not create and seed a new database and report success.
    void commandsRefuseAMissingDatabase_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("sessions revoke") << QStringList{"sessions", "revoke", "--phone", "09121112233"};
        QTest::newRow("stories pending") << QStringList{"stories", "pending"};
        QTest::newRow("stories approve") << QStringList{"stories", "approve", "1"};
    }

    // Runs the command on a path where no file exists and expects a failure in one line that names
    // the path.
    void commandsRefuseAMissingDatabase()
    {
        QFETCH(QStringList, command);
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("mistyped.db"));
        const ToolRun run = runServerCommand(command + QStringList{"--db", missing});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(run.err.contains("no database at " + missing), qPrintable(run.err));
        // SQLite creates a missing file when it opens one in its default mode, so the absence of
        // the file is checked and not just the exit code.
        QVERIFY(!QFile::exists(missing));
    }

    void helpNamesEveryCommand()
    {
        const ToolRun run = runServerCommand({"--help"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains("nestara-server sessions revoke"));
        QVERIFY(run.out.contains("nestara-server stories pending"));
    }

    // A database path that is a link (to a file that is not there yet, or is) is refused, so no
    // file of the families' data is made through it with modes the service did not choose.
    void aLinkedDatabaseIsRefused_data()
    {
        // Holds the suffix added to the database path; an empty one makes the database file itself
        // the link.
        QTest::addColumn<QString>("linked"); // which of the database's names is the link
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("the file, to nothing yet") << "" << false;
        QTest::newRow("the file, to a file") << "" << true;
        // SQLite finds its log and shared memory by adding a suffix to the database name, so a
        // link under either name would lead its writes elsewhere just as well.
        QTest::newRow("its log") << "-wal" << false;
        QTest::newRow("its shared memory") << "-shm" << false;
    }

    // Places the link first and then starts the server on that path; it has to exit with an error
    // instead of serving.
    void aLinkedDatabaseIsRefused()
    {
        QFETCH(QString, linked);
        QFETCH(bool, targetExists);
        QTemporaryDir dir;
        const QString database = dir.filePath(QStringLiteral("nestara.db"));
        const QString target = dir.filePath(QStringLiteral("elsewhere"));
        if (targetExists)
            QVERIFY(QFile(target).open(QIODevice::WriteOnly));
        // The target need not exist, so this can leave a link that points to nothing, through
        // which an ordinary open would create the file.
        QVERIFY(QFile::link(target, database + linked));
        const ToolRun run = runServerCommand({"--listen", "127.0.0.1:0", "--sign-in-code", "off", "--db", database});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("symbolic link"), qPrintable(run.err));
        // The target must be as it was before the start: still missing, or still there and, by the
        // next check, still empty.
        QCOMPARE(QFileInfo(target).exists(), targetExists);
        QVERIFY(!targetExists || QFileInfo(target).size() == 0);
    }

    // Starts the server under a mask that would leave new files readable by everyone, so the
    // narrower modes must come from the service itself.
    void databaseFilesAreOwnerOnly()
    {
        // A child process inherits the mask, so it has to be set before the start. It belongs to
        // the whole test process, hence the old value is put back.
        const mode_t previous = ::umask(022);
        ServerProcess server;
        // The result is kept and checked later, because a failing check returns at once and would
        // skip restoring the mask.
        const bool started = server.start();
        ::umask(previous);
        QVERIFY2(started, qPrintable(server.lastError()));
        ApiSession family(server.port());
        QVERIFY(!family.login("09123000001").is_null());
        // Checked while the server is running, since SQLite normally removes the two companion
        // files when the last connection closes.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            const QFileInfo file(server.databasePath() + suffix);
            QVERIFY2(file.exists(), qPrintable(file.filePath()));
            const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                QFileDevice::WriteOther;
            QVERIFY2((file.permissions() & others) == 0, qPrintable(file.filePath()));
        }
    }

    // Uses curl as a client that verifies the certificate, then shows that the same port does not
    // answer plain HTTP.
    void servesHttpsWithTheGivenCertificate()
    {
        QTemporaryDir dir;
        const QStringList tls = tlsOptions(dir);
        QVERIFY2(!tls.isEmpty(), "openssl is needed for this test");

        ServerProcess server;
        QVERIFY2(server.start(tls), qPrintable(server.lastError()));
        QVERIFY(server.output().contains("https://"));
        QProcess curl;
        // --cacert makes the new certificate the one curl trusts, so a server that presented
        // another would fail. -w adds the status on a line of its own after the body, which is why
        // the answer must end with it.
        curl.start(QStringLiteral("curl"), {"-s", "--cacert", dir.filePath(QStringLiteral("cert.pem")), "-o", "-", "-w", "\n%{http_code}",
                                            QStringLiteral("https://127.0.0.1:%1/healthz").arg(server.port())});
        QVERIFY2(curl.waitForFinished(20000), "curl is needed for this test");
        const QString answer = QString::fromUtf8(curl.readAllStandardOutput());
        QVERIFY2(answer.endsWith(QStringLiteral("\n200")) && answer.contains(QStringLiteral("\"ok\"")), qPrintable(answer));
        // Plain HTTP on the TLS port gets no reply.
        QCOMPARE(httpRequest(server.port(), "GET", "/healthz", {}, {}, std::chrono::seconds(3)).status, 0);
    }

    // TLS 1.2 only with ECDHE and AEAD suites; TLS 1.3 as OpenSSL has it. The client offers the
    // suite alone, at security level 0 so that it would offer even the weakest.
    void tlsSuitesOffered_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("suite");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ECDHE with AES-GCM") << "-tls1_2" << "ECDHE-RSA-AES128-GCM-SHA256" << true;
        QTest::newRow("ECDHE with AES-256-GCM") << "-tls1_2" << "ECDHE-RSA-AES256-GCM-SHA384" << true;
        QTest::newRow("ECDHE with ChaCha20") << "-tls1_2" << "ECDHE-RSA-CHACHA20-POLY1305" << true;
        // Without an ephemeral key exchange, whoever later obtains the server's key could read
        // recorded traffic.
        QTest::newRow("static RSA with AES-GCM") << "-tls1_2" << "AES128-GCM-SHA256" << false;
        QTest::newRow("static RSA with CBC and SHA-1") << "-tls1_2" << "AES128-SHA" << false;
        QTest::newRow("ECDHE with CBC and SHA-1") << "-tls1_2" << "ECDHE-RSA-AES128-SHA" << false;
        QTest::newRow("ECDHE with CBC and SHA-256") << "-tls1_2" << "ECDHE-RSA-AES128-SHA256" << false;
        QTest::newRow("finite-field DHE with AES-GCM") << "-tls1_2" << "DHE-RSA-AES128-GCM-SHA256" << false;
        // No suite is named, because the -cipher option of openssl governs TLS 1.2 and below.
        QTest::newRow("TLS 1.3") << "-tls1_3" << "" << true;
    }

    // Makes one handshake with the openssl client, limited to the row's version and suite, and
    // compares whether a cipher was agreed with what the row expects.
    void tlsSuitesOffered()
    {
        QFETCH(QString, version);
        QFETCH(QString, suite);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QStringList tls = tlsOptions(dir);
        QVERIFY2(!tls.isEmpty(), "openssl is needed for this test");
        ServerProcess server;
        QVERIFY2(server.start(tls), qPrintable(server.lastError()));
        QStringList arguments{"s_client", "-connect", QStringLiteral("127.0.0.1:%1").arg(server.port()), version};
        if (!suite.isEmpty())
            arguments << "-cipher" << suite + QStringLiteral(":@SECLEVEL=0");
        QProcess client;
        client.start(QStringLiteral("openssl"), arguments);
        // The end of its input makes s_client leave after the handshake; with the input open it
        // would wait for something to send.
        client.closeWriteChannel();
        QVERIFY(client.waitForFinished(20000));
        const QString output = QString::fromUtf8(client.readAllStandardOutput());
        // A failed handshake prints "Cipher is (NONE)", which contains the text searched for
        // first, so that case is excluded separately.
        const bool agreed = client.exitCode() == 0 && output.contains(QStringLiteral("Cipher is ")) &&
                            !output.contains(QStringLiteral("Cipher is (NONE)"));
        QVERIFY2(agreed == accepted, qPrintable(output + QString::fromUtf8(client.readAllStandardError())));
    }

    // On a file system of its own that fills up: writes and sign-ins are answered 503 with a
    // wait, the cause logged once, and /healthz says the database cannot be written.
    void aFullDiskIsAnsweredUnavailable()
    {
        QTemporaryDir dir;
        ServerProcess server;
        // unshare gives the server its own mounts, with rights to make one. The shell takes the
        // directory as $0 and the server command as $@, mounts 3 MB there and replaces itself by
        // the server, so signals reach the server directly. The mount is not visible outside and
        // goes away with the process.
        server.runThrough({"unshare", "-rm", "sh", "-c", "mount -t tmpfs -o size=3m tmpfs \"$0\" && exec \"$@\"",
                           dir.path()});
        // The listing limits are raised far beyond what the loop can reach, so that the full disk
        // and not a limit ends it. A server that does not start is taken to mean that the system
        // does not allow such mounts.
        if (!server.start({"--db", dir.filePath(QStringLiteral("nestara.db")), "--active-listings", "1000000",
                           "--listings-per-day", "1000000"}))
            QSKIP("a file system of the test's own needs user namespaces (unshare -rm) and tmpfs");
        ApiSession family(server.port());
        QVERIFY(!family.login("09125000001").is_null());
        QCOMPARE(httpRequest(server.port(), "GET", "/healthz").status, 200);

        // About 2000 bytes each, so some 1500 listings hold as much as the whole file system.
        const Json listing{{"city_id", 1}, {"title", "کتاب"}, {"description", std::string(2000, 'x')},
                           {"category", "education"}, {"condition", "good"}, {"mode", "gift"}, {"price", 0},
                           {"contact", "09125000001"}};
        HttpReply reply;
        // Posts until a reply is not 201 and keeps that reply for the checks below. 5000 listings
        // would need about 10 MB, so the disk is full long before the loop runs out.
        for (int i = 0; i < 5000 && (reply = family.post("/market", listing)).status == 201; ++i) {
        }
        QCOMPARE(reply.status, 503);
        QVERIFY(isPersianText(reply.body.value("detail", std::string())));
        QCOMPARE(headerValue(reply.headers, "Retry-After"), std::string("60"));
        QCOMPARE(family.post("/market", listing).status, 503);
        // A sign-in has to store its session, so it fails like any other write.
        QCOMPARE(family.post("/auth/login", Json{{"phone", "09125000002"}}).status, 503);
        QCOMPARE(family.get("/me").status, 200); // reads still work
        const ClientReply health = httpRequest(server.port(), "GET", "/healthz");
        QCOMPARE(health.status, 503);
        QVERIFY(!health.header("Retry-After").empty());
        // The server is stopped before its log is read, so that the log is complete.
        QCOMPARE(server.stop(), 0);
        // At least three writes were refused by now, the last listing of the loop, the one after
        // it and the sign-in, yet the cause may appear on a single line.
        QCOMPARE(countLines(server.errorOutput(), "database or disk is full"), 1);
    }

    // Makes three requests, stops the server and reads its log, which must have one line for each
    // and nothing that identifies the family.
    void healthAndAccessLog()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));
        QCOMPARE(httpRequest(server.port(), "GET", "/healthz").status, 200);

        ApiSession family(server.port());
        QVERIFY(!family.login("09124000001").is_null());
        // The query is there so that its absence from the log can be checked.
        QCOMPARE(family.get("/services?city_id=1&category=health").status, 200);
        QCOMPARE(server.stop(), 0);

        const QByteArray log = server.errorOutput();
        QCOMPARE(countLines(log, R"("event":"request")"), 3);
        // The path is logged without its query, and the text ends before the duration because that
        // varies from run to run.
        QVERIFY2(log.contains(R"("method":"GET","path":"/api/v1/services","status":200,"ms":)"), log.constData());
        QVERIFY2(!log.contains("city_id") && !log.contains("09124000001"), log.constData()); // no query values, no body
        QVERIFY2(!log.contains(QByteArray::fromStdString(*family.token())), log.constData());
    }

    // Splits a request around the stop signal: the headers go out before it, the body after it.
    // The open connection must be served to the end while new ones are turned away.
    void stopFinishesRequestsUnderWayAndRefusesNewOnes()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));
        const int port = server.port();
        // A sign-in whose body is still on its way when the stop comes.
        const int fd = connectTo(port);
        const std::string body = Json{{"phone", "09125000001"}}.dump();
        const std::string head = "POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                 "Content-Type: application/json\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n";
        // Announces a body without sending it, so the server has to wait. MSG_NOSIGNAL turns a
        // connection closed by the server into an error here, where a signal would end the test
        // process.
        QCOMPARE(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), ssize_t(head.size()));
        // Gives the server time to accept the connection and read the headers; if the stop came
        // first, the request would count as a new one.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        server.terminate();
        // Time for the server to close its listening socket. It cannot exit meanwhile, as the
        // first request is still unfinished.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const int refused = connectTo(port);
        QCOMPARE(refused, -1); // nothing listens any more
        QCOMPARE(::send(fd, body.data(), body.size(), MSG_NOSIGNAL), ssize_t(body.size()));
        std::string reply;
        char buffer[4096];
        // Reads until the server closes the connection, which the request asked for with
        // Connection: close; an error ends the loop too.
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            reply.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        QCOMPARE(statusOf(reply), 200);
        // The sign-in was carried out in full during the stop, not just acknowledged.
        QVERIFY(reply.find("access_token") != std::string::npos);
        // The exit is clean, with the late request answered first.
        QCOMPARE(server.waitForExit(), 0);
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerHardeningTest)
#include "test_server_hardening.moc"
