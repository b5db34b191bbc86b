// Whole journeys of a family through the application, against the real reference service (a
// fresh one per journey), through the window's widgets only.

#include "tests/e2e/journey_app.h"

#include "app/core/storage/token_storage.h"
#include "tests/server/server_harness.h"

#include "platform/widgets/text_field.h"

#include <QFile>
#include <QTemporaryDir>

using namespace platform::widgets;

namespace nestara::test {

namespace {

const QString kHome = QStringLiteral("خانه");
const QString kFamily = QStringLiteral("خانواده");

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Types a number into the sign-in field and presses Enter, as a family does.
bool signIn(JourneyApp &app, const QString &phone)
{
    if (!app.reached(routes::kLogin))
        return false;
    auto *field = app.find<TextField>(QStringLiteral("phoneField"));
    if (!field)
        return false;
    JourneyApp::type(field, phone);
    JourneyApp::key(Qt::Key_Return);
    return true;
}

} // namespace

class Journeys : public QObject {
    Q_OBJECT

private slots:
    // The token survives a restart; signing out forgets it; the next family sees nothing of the
    // first.
    void aReturningFamilyAndTheNextOne()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.lastError()));
        QTemporaryDir home;
        const QString preferences = home.filePath(QStringLiteral("preferences.ini"));
        {
            JourneyApp app(server.baseUrl(), preferences);
            QVERIFY(signIn(app, QStringLiteral("09121110001")));
            QVERIFY(app.reached(routes::kOnboarding));
            auto *name = app.find<TextField>(QStringLiteral("nameField"));
            QVERIFY(name);
            JourneyApp::type(name, QStringLiteral("سارا"));
            auto *rent = app.find<TextField>(QStringLiteral("housingCostField"));
            QVERIFY(rent);
            JourneyApp::type(rent, QStringLiteral("۹۰۰۰۰۰۰"));
            JourneyApp::click(app.find(QStringLiteral("saveButton")));
            QVERIFY(app.reached(routes::kHome));
        }
        QVERIFY(!contentsOf(preferences).isEmpty());

        {
            JourneyApp app(server.baseUrl(), preferences);
            QVERIFY(app.reached(routes::kHome)); // no second sign-in
            QVERIFY(app.goTo(kFamily));
            QVERIFY(app.reached(routes::kFamily));
            auto *card = app.find(QStringLiteral("familyProfileCard"));
            QVERIFY(card);
            JourneyApp::click(app.find(QStringLiteral("signOutRow")));
            QVERIFY(app.reached(routes::kLogin));
            QVERIFY(!app.container().read(tokenStorageProvider)->read());

            QVERIFY(signIn(app, QStringLiteral("09121110002")));
            QVERIFY(app.reached(routes::kOnboarding));
            auto *name = app.find<TextField>(QStringLiteral("nameField"));
            QVERIFY(name);
            QVERIFY(name->text().isEmpty());
            QCOMPARE(app.find<TextField>(QStringLiteral("housingCostField"))->text(), QString());
            JourneyApp::click(app.find(QStringLiteral("laterButton")));
            QVERIFY(app.reached(routes::kHome));
            QVERIFY(app.goTo(kFamily));
            QVERIFY(app.find(QStringLiteral("profilePrompt"))); // no profile: the first family's is not shown
        }
        QVERIFY(!contentsOf(preferences).contains("09121110001"));
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::Journeys)
#include "test_journeys.moc"
