// The command line of nestara-server and where its database lives by default.

#include "server/options.h"
#include "server/storage/pg_db.h"

#include <QtTest>

#include <stdexcept>

namespace nestara::test {

using namespace nestara::server;

// Checks how a list of arguments becomes ServerOptions, calling parseOptions directly without
// starting a server. The arguments come without the program's name. Some defaults depend on the
// environment, so the tests that need a variable set it themselves, and the order of setting,
// parsing and unsetting matters.
class ServerOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void defaultsServeTheAddressTheAppExpects()
    {
        const ServerOptions options = parseOptions({});
        QCOMPARE(options.host, std::string("127.0.0.1"));
        QCOMPARE(options.port, 8787);
        QVERIFY(!options.tlsCertificate && !options.tlsKey);
    }

    void listenAndDatabase()
    {
        const ServerOptions options =
            parseOptions({"--listen", "0.0.0.0:0", "--db", "/tmp/x.db", "--threads", "4", "--sign-in-code", "off"});
        QCOMPARE(options.host, std::string("0.0.0.0"));
        QCOMPARE(options.port, 0);
        QCOMPARE(options.databasePath, std::string("/tmp/x.db"));
        QCOMPARE(options.threads, std::size_t(4));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no port") << QStringList{"--listen", "127.0.0.1"};
        QTest::newRow("port out of range") << QStringList{"--listen", "127.0.0.1:70000"};
        QTest::newRow("port not a number") << QStringList{"--listen", "127.0.0.1:http"};
        QTest::newRow("missing value") << QStringList{"--db"};
        // The certificate and the key are accepted only together.
        QTest::newRow("certificate without key") << QStringList{"--tls-cert", "cert.pem"};
        QTest::newRow("unknown option") << QStringList{"--verbose", "1"};
        QTest::newRow("no database connections") << QStringList{"--db-connections", "0"};
        // No mode is given here, so the default, console, is what gets refused. The next two rows
        // show that a host name other than localhost and an explicit "console" fare no better.
        QTest::newRow("codes to the terminal of a public address") << QStringList{"--listen", "0.0.0.0:8787"};
        QTest::newRow("codes to the terminal of a named host") << QStringList{"--listen", "nestara.ir:8787"};
        QTest::newRow("console chosen on a public address")
            << QStringList{"--listen", "192.168.1.5:8787", "--sign-in-code", "console"};
        QTest::newRow("unknown code mode") << QStringList{"--sign-in-code", "email"};
        // The sms mode and its gateway file need each other; this row and the next leave out one
        // of the two.
        QTest::newRow("sms without a gateway") << QStringList{"--sign-in-code", "sms"};
        QTest::newRow("a gateway without sms") << QStringList{"--sms-gateway", "/etc/nestara/sms-gateway.json"};
        // For these counts zero is an error and does not mean "no limit".
        QTest::newRow("no codes per address") << QStringList{"--codes-per-address", "0"};
        QTest::newRow("a quota of none") << QStringList{"--listings-per-day", "0"};
        QTest::newRow("a session lifetime of nothing") << QStringList{"--session-lifetime", "0d"};
        QTest::newRow("a quota not a number") << QStringList{"--likes-per-minute", "many"};
        QTest::newRow("a host that would change the message") << QStringList{"--sign-in-code-host", "a.ir #1"};
    }

    void refusals()
    {
        QFETCH(QStringList, arguments);
        std::vector<std::string> args;
        for (const QString &argument : arguments)
            args.push_back(argument.toStdString());
        // Only std::invalid_argument passes; an exception of another type, or none, fails the row.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, parseOptions(args));
    }

    void signInCodeMode_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("mode");
        QTest::newRow("loopback by default") << QStringList{} << int(SignInCodeMode::Console);
        QTest::newRow("another loopback address") << QStringList{"--listen", "127.0.0.2:0"} << int(SignInCodeMode::Console);
        QTest::newRow("IPv6 loopback") << QStringList{"--listen", "[::1]:0"} << int(SignInCodeMode::Console);
        QTest::newRow("localhost") << QStringList{"--listen", "localhost:0"} << int(SignInCodeMode::Console);
        // A public address is accepted once a mode other than console is chosen.
        QTest::newRow("off on a public address")
            << QStringList{"--listen", "0.0.0.0:80", "--sign-in-code", "off"} << int(SignInCodeMode::Off);
        QTest::newRow("sms on a public address")
            << QStringList{"--listen", "0.0.0.0:80", "--sign-in-code", "sms", "--sms-gateway", "/etc/nestara/g.json"}
            << int(SignInCodeMode::Sms);
    }

    void signInCodeMode()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, mode);
        std::vector<std::string> args;
        for (const QString &argument : arguments)
            args.push_back(argument.toStdString());
        QCOMPARE(int(parseOptions(args).signInCode), mode);
    }

    void sessionLifetime()
    {
        // The suffix "d" counts days, so the default of 180 days is 15,552,000 seconds and "30d"
        // is 2,592,000.
        QCOMPARE(parseOptions({}).sessionLifetime, std::chrono::seconds(180 * 24 * 3600));
        QCOMPARE(parseOptions({"--session-lifetime", "30d"}).sessionLifetime, std::chrono::seconds(30 * 24 * 3600));
    }

    void signInCodeLimitsAndHost()
    {
        const ServerOptions defaults = parseOptions({});
        QCOMPARE(defaults.signInCodeRules.sendsPerAddress, std::int64_t(30));
        QCOMPARE(defaults.signInCodeHost, std::string("localhost"));
        const ServerOptions set = parseOptions({"--codes-per-address", "7", "--sign-in-code-host", "nestara.ir"});
        QCOMPARE(set.signInCodeRules.sendsPerAddress, std::int64_t(7));
        QCOMPARE(set.signInCodeHost, std::string("nestara.ir"));
        // The refusal on a public address says what to choose.
        try {
            // With no mode chosen this must throw; reaching the next line is a failure.
            parseOptions({"--listen", "0.0.0.0:80"});
            QFAIL("no refusal");
        } catch (const std::invalid_argument &error) {
            const std::string why = error.what();
            // The message has to offer both ways out, sms and off, so that whoever starts the
            // server can act on it.
            QVERIFY2(why.find("--sign-in-code sms") != std::string::npos && why.find("off") != std::string::npos,
                     error.what());
        }
    }

    void databaseFollowsTheDataDirectory()
    {
        // XDG_DATA_HOME is used when it is set. It has to be unset again before the second half,
        // which checks the fallback to .local/share under HOME.
        qputenv("XDG_DATA_HOME", "/srv/data");
        QCOMPARE(defaultDatabasePath(), std::string("/srv/data/nestara/nestara.db"));
        qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", "/home/family");
        QCOMPARE(defaultDatabasePath(), std::string("/home/family/.local/share/nestara/nestara.db"));
    }

    void aPostgresAddressChoosesTheSharedStore()
    {
        qputenv("NESTARA_DB_URL", "postgresql://nestara@db.internal/nestara");
        const ServerOptions fromEnvironment = parseOptions({});
        // Unset straight after parsing and before the first check. A failed QCOMPARE leaves the
        // function at once, and the address would otherwise stay in the environment for later
        // calls of parseOptions.
        qunsetenv("NESTARA_DB_URL");
        QCOMPARE(fromEnvironment.databasePath, std::string("postgresql://nestara@db.internal/nestara"));
        QVERIFY(isPostgresUrl(fromEnvironment.databasePath));
        // A few connections per instance, so several instances fit PostgreSQL's connection limit.
        QCOMPARE(databaseConnections(fromEnvironment), std::size_t(16));
        QCOMPARE(databaseConnections(parseOptions({"--db", "postgres://h/d", "--db-connections", "4"})),
                 std::size_t(4));
        // SQLite: one connection per worker, as readers run side by side.
        const ServerOptions sqlite = parseOptions({"--db", "/tmp/x.db", "--threads", "12"});
        // With no count given, SQLite follows the thread count: 12 threads give 12 connections.
        QVERIFY(!isPostgresUrl(sqlite.databasePath));
        QCOMPARE(databaseConnections(sqlite), std::size_t(12));
    }

    void passwordsNeverReachMessages_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        // Only the password is replaced; user, host, port and database stay readable. The password
        // can also come as a query parameter, and an address without one must come back unchanged.
        QTest::newRow("in the address") << "postgresql://app:s3cret@db:5432/nestara"
                                        << "postgresql://app:***@db:5432/nestara";
        QTest::newRow("as a parameter") << "postgresql://db/nestara?sslmode=require&password=s3cret"
                                        << "postgresql://db/nestara?sslmode=require&password=***";
        QTest::newRow("none") << "postgres://app@db/nestara" << "postgres://app@db/nestara";
    }

    void passwordsNeverReachMessages()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QCOMPARE(QString::fromStdString(redactedUrl(url.toStdString())), shown);
    }
};

} // namespace nestara::test

// Provides a main() with no GUI application. The .moc file is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(nestara::test::ServerOptionsTest)
#include "test_server_options.moc"
