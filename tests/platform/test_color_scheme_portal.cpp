// The Linux source of the system colour scheme, against a stand-in desktop portal on a private
// session bus.

#include "platform/system/color_scheme_watcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <atomic>

namespace platform::system::test {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// Answers Read() as portals before version 2 do: the value wrapped in two variants. Lives on
// its own thread, because the watcher's first read blocks the main thread.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Atomic because the main thread writes it in announce() while Read() loads it on the portal's
    // thread.
    std::atomic<uint> scheme{0};

public slots:
    // ExportAllSlots makes this slot a bus method. The returned QDBusVariant is the outer wrapper,
    // and the one inside its QVariant is the second.
    QDBusVariant Read(const QString &settingNamespace, const QString &key)
    {
        // Any other namespace or key gets an empty string in the same two wrappers, not a D-Bus
        // error.
        if (settingNamespace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme.load())));
    }
};

} // namespace

class TestColorSchemePortal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void followsThePortal();

private:
    void announce(uint scheme, const QString &key = QStringLiteral("color-scheme"));

    QProcess _bus;
    QThread _portalThread;
    FakePortal *_portal = nullptr;
    std::optional<QDBusConnection> _portalConnection;
};

// The order matters: the daemon first, then its address into the environment, then the fake on its
// own thread, and the service name last, so that whoever finds the name also finds the object.
void TestColorSchemePortal::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // A skip here drops the tests, but cleanupTestCase() still runs. The thread and the daemon
    // were never started then, so it has nothing to stop.
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");
    _bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    QVERIFY(_bus.waitForStarted());
    QVERIFY(_bus.waitForReadyRead(5000));
    const QByteArray address = _bus.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    // Qt opens the session bus on first use and keeps that connection, so the address has to be
    // set before anything asks for it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    _portalConnection = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("fakePortal"));
    QVERIFY(_portalConnection->isConnected());
    _portal = new FakePortal;
    _portal->scheme = 1;
    _portal->moveToThread(&_portalThread);
    // The portal has no parent; its own thread deletes it while finishing, before the wait() in
    // cleanupTestCase() returns.
    connect(&_portalThread, &QThread::finished, _portal, &QObject::deleteLater);
    _portalThread.start();
    QVERIFY(_portalConnection->registerObject(kPath, _portal, QDBusConnection::ExportAllSlots));
    QVERIFY(_portalConnection->registerService(kService));
}

void TestColorSchemePortal::cleanupTestCase()
{
    _portalThread.quit();
    _portalThread.wait();
    if (_bus.state() != QProcess::NotRunning) {
        _bus.terminate();
        _bus.waitForFinished(3000);
    }
}

// Stores the value before signalling, so Read() and the signal agree. The signal arrives only
// through the event loop, which is why the test waits with QTRY macros.
void TestColorSchemePortal::announce(uint scheme, const QString &key)
{
    _portal->scheme = scheme;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
    // The value sits in one variant here, where Read() wraps it in two.
    signal << QStringLiteral("org.freedesktop.appearance") << key << QVariant::fromValue(QDBusVariant(scheme));
    QVERIFY(_portalConnection->send(signal));
}

void TestColorSchemePortal::followsThePortal()
{
    ColorSchemeWatcher watcher;
    QVERIFY(watcher.isDark()); // read at start: 1, prefer dark
    // Created after the watcher, so the first read is not among the counted changes.
    QSignalSpy changes(&watcher, &ColorSchemeWatcher::darkChanged);

    announce(2); // prefer light
    QTRY_COMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), false);
    QVERIFY(!watcher.isDark());

    announce(1, QStringLiteral("accent-color")); // another setting: ignored
    announce(1);
    QTRY_COMPARE(changes.size(), 2);
    QCOMPARE(changes.at(1).at(0).toBool(), true);

    // No preference: the application palette decides (none here, so light).
    announce(0);
    QTRY_COMPARE(changes.size(), 3);
    QVERIFY(!watcher.isDark());
}

} // namespace platform::system::test

// Runs with a QCoreApplication, which is enough for D-Bus and leaves no application palette to
// decide the scheme.
QTEST_GUILESS_MAIN(platform::system::test::TestColorSchemePortal)
#include "test_color_scheme_portal.moc"
