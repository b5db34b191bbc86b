// The command line of nestara-server and where its database lives by default.

#include "server/options.h"

#include <QtTest>

#include <stdexcept>

namespace nestara::test {

using namespace nestara::server;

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
        const ServerOptions options = parseOptions({"--listen", "0.0.0.0:0", "--db", "/tmp/x.db", "--threads", "4"});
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
        QTest::newRow("certificate without key") << QStringList{"--tls-cert", "cert.pem"};
        QTest::newRow("unknown option") << QStringList{"--verbose", "1"};
    }

    void refusals()
    {
        QFETCH(QStringList, arguments);
        std::vector<std::string> args;
        for (const QString &argument : arguments)
            args.push_back(argument.toStdString());
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, parseOptions(args));
    }

    void databaseFollowsTheDataDirectory()
    {
        qputenv("XDG_DATA_HOME", "/srv/data");
        QCOMPARE(defaultDatabasePath(), std::string("/srv/data/nestara/nestara.db"));
        qunsetenv("XDG_DATA_HOME");
        qputenv("HOME", "/home/family");
        QCOMPARE(defaultDatabasePath(), std::string("/home/family/.local/share/nestara/nestara.db"));
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerOptionsTest)
#include "test_server_options.moc"
