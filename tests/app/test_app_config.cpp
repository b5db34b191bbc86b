/*
 * Checks which base addresses the configuration accepts, returning them without a trailing slash
 * or throwing std::invalid_argument, and that an environment variable wins over the address
 * compiled in.
 */
#include "app/core/config/app_config.h"

#include <QTest>

using nestara::AppConfig;

class TestAppConfig : public QObject {
    Q_OBJECT

private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // empty: rejected
        QTest::newRow("https") << "https://api.nestara.ir/api/v1" << "https://api.nestara.ir/api/v1";
        QTest::newRow("trailing slash dropped") << "https://api.nestara.ir/api/v1/" << "https://api.nestara.ir/api/v1";
        QTest::newRow("http on 127.0.0.1") << "http://127.0.0.1:8787/api/v1" << "http://127.0.0.1:8787/api/v1";
        QTest::newRow("http on localhost") << "http://localhost:8787/api/v1" << "http://localhost:8787/api/v1";
        QTest::newRow("http on ::1") << "http://[::1]:8787/api/v1" << "http://[::1]:8787/api/v1";
        // Plain http is accepted for loopback hosts alone, so the private LAN address in the next
        // row is refused as well.
        QTest::newRow("http elsewhere") << "http://api.nestara.ir/api/v1" << "";
        QTest::newRow("http on a LAN address") << "http://192.168.1.5/api/v1" << "";
        QTest::newRow("wrong path") << "https://api.nestara.ir/v2" << "";
        QTest::newRow("credentials") << "https://user:pw@api.nestara.ir/api/v1" << "";
        QTest::newRow("not a url") << "api/v1" << "";
        QTest::newRow("ftp") << "ftp://api.nestara.ir/api/v1" << "";
    }

    void addresses()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        try {
            // Covers both outcomes: a row marked as rejected fails here if nothing is thrown,
            // because the address returned would have to equal the empty string.
            QCOMPARE(AppConfig(input).apiBaseUrl(), expected);
        } catch (const std::invalid_argument &) {
            QVERIFY2(expected.isEmpty(), qPrintable(input));
        }
    }

    void environmentOverridesTheBuildSetting()
    {
        qputenv("NESTARA_API_BASE_URL", "https://staging.nestara.ir/api/v1");
        QCOMPARE(AppConfig::fromEnvironment().apiBaseUrl(), QString("https://staging.nestara.ir/api/v1"));
        qunsetenv("NESTARA_API_BASE_URL");
        // The second call in the same process must see the variable gone, so the address cannot be
        // cached from the first call.
        QCOMPARE(AppConfig::fromEnvironment().apiBaseUrl(), QString(NESTARA_DEFAULT_API_BASE_URL));
    }
};

QTEST_GUILESS_MAIN(TestAppConfig)
#include "test_app_config.moc"
