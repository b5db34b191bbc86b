// The bearer token must not travel on nestara-snap's command line, where every local user can
// read it: it comes from NESTARA_TOKEN or standard input, and the old option warns.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

class TestSnapToken : public QObject {
    Q_OBJECT
private slots:
    void tokenSources_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("standardInput");
        QTest::addColumn<QString>("environmentToken");
        QTest::addColumn<bool>("warns");
        QTest::newRow("standard input") << QStringList{"--token", "-"} << QByteArray("secret-token\n") << QString() << false;
        QTest::newRow("environment") << QStringList{} << QByteArray() << QStringLiteral("secret-token") << false;
        QTest::newRow("command line") << QStringList{"--token", "secret-token"} << QByteArray() << QString() << true;
    }

    void tokenSources()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, standardInput);
        QFETCH(QString, environmentToken);
        QFETCH(bool, warns);
        QTemporaryDir dir;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A token inherited from the developer's own shell would reach every row and hide a source
        // that does not work, so only the environment row sets one.
        environment.remove(QStringLiteral("NESTARA_TOKEN"));
        if (!environmentToken.isEmpty())
            environment.insert(QStringLiteral("NESTARA_TOKEN"), environmentToken);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(NESTARA_SNAP_PATH),
                      QStringList{"--location", "/theme", "--out", dir.filePath("shot.png"), "--size", "400x300"} + arguments);
        QVERIFY(process.waitForStarted());
        process.write(standardInput);
        // Closing the channel marks the end of input. A program that reads to the end would
        // otherwise wait until the time limit below. Rows without input write nothing and close it
        // just the same.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        const QByteArray err = process.readAllStandardError();
        QCOMPARE(process.exitCode(), 0);
        // Compared both ways: the warning must appear for the command line row and stay away for
        // the other two.
        QCOMPARE(err.contains("warning: --token TEXT"), warns);
        // This also covers the command line row, where the warning must not repeat the token it
        // was given.
        QVERIFY(!err.contains("secret-token"));
        // The picture is required in all rows, so the old option warns but still works.
        QVERIFY(QFile::exists(dir.filePath("shot.png")));
    }
};

QTEST_GUILESS_MAIN(TestSnapToken)
#include "test_snap_token.moc"
