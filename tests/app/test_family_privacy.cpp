// Signing out forgets the family: the next person to sign in on the same computer never sees the
// previous family's name, profile or city, not even for one frame, and none of the new user's
// requests carries the previous token.

#include "app/core/storage/token_storage.h"
#include "app/features/family/data/family_repository.h"
#include "app/features/family/presentation/family_cards.h"
#include "tests/app/family_fixture.h"

#include "platform/widgets/button.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"

#include <QApplication>

using namespace platform::widgets;

namespace nestara::test {

namespace {

// Family A's texts as any screen would show them: the user's name, the city and the stage.
const QStringList kFamilyATexts{"سارا", "شیراز", "دوران انتظار"};

// Records every text painted on screen that shows something of family A.
class PaintSpy : public QObject {
public:
    PaintSpy() { qApp->installEventFilter(this); }
    ~PaintSpy() override { qApp->removeEventFilter(this); }
    QStringList leaks;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            if (const auto *text = qobject_cast<Text *>(watched))
                for (const QString &marker : kFamilyATexts)
                    if (text->text().contains(marker))
                        leaks << text->text();
        return false;
    }
};

} // namespace

class FamilyPrivacyTest : public QObject {
    Q_OBJECT

private slots:
    void signOutForgetsTheFamily()
    {
        FamilyFixture f(kStoredProfile); // family A, signed in
        auto &container = f.context.container();
        f.router().go(routes::kFamily);
        QTRY_VERIFY(f.child<FamilyProfileCard>("familyProfileCard"));
        auto *card = f.child<FamilyProfileCard>("familyProfileCard");
        QTRY_COMPARE(card->findChild<QWidget *>("cityRow")->findChild<Text *>("value")->text(), QString("شیراز"));
        // What the home screen caches for A: the user record with A's name.
        container.listen(meProvider, f.root.get(), [](const auto &) {});
        QTRY_VERIFY(container.read(meProvider).hasValue());

        // A signs out from the family page.
        QTest::mouseClick(f.child<ListTile>("signOutRow"), Qt::LeftButton);
        QTRY_COMPARE(f.location(), QString("/login"));
        const int signedOutAt = f.service.requestCount();

        // From here on nothing of A may be shown or held.
        PaintSpy spy;
        QStringList heldValues;
        auto recordProfile = [&heldValues](const platform::state::AsyncValue<std::optional<FamilyProfile>> &value) {
            if (value.hasValue() && value.value() && value.value()->stage() == QStringLiteral("pregnancy"))
                heldValues << "A's profile";
        };
        auto recordCity = [&heldValues](const platform::state::AsyncValue<std::optional<City>> &value) {
            if (value.hasValue() && value.value() && value.value()->id() == 2)
                heldValues << "A's city";
        };
        auto recordMe = [&heldValues](const platform::state::AsyncValue<UserRecord> &value) {
            if (value.hasValue() && value.value().name() == QStringLiteral("سارا"))
                heldValues << "A's name";
        };
        QObject watcher;
        container.listen(familyProfileProvider, &watcher, recordProfile);
        container.listen(currentCityProvider, &watcher, recordCity);
        container.listen(meProvider, &watcher, recordMe);

        // B signs in on the same computer and opens the family page.
        f.service.route("POST", "/auth/login", ScriptedReply::json(200, R"({"access_token": "token-b", "is_new_user": false})"));
        f.service.route("GET", "/me", ScriptedReply::json(200, R"({"id": 2, "phone": "09350000000", "name": "مریم"})"));
        f.service.route("GET", "/me/family", ScriptedReply::json(200, R"({"city_id": 1, "marital_status": "single",
            "stage": "birth", "children_count": 3, "monthly_income": 0, "housing_status": "owner",
            "monthly_housing_cost": 0, "father_employment": "none", "mother_employment": "employed",
            "has_insurance": true})"));
        auto *phone = f.page()->findChild<TextField *>("phoneField");
        QVERIFY(phone);
        phone->setText("09350000000");
        QTest::mouseClick(f.page()->findChild<Button *>("loginButton"), Qt::LeftButton);
        QTRY_COMPARE(f.location(), QString("/home"));
        f.router().go(routes::kFamily);
        QTRY_VERIFY(f.child<FamilyProfileCard>("familyProfileCard"));
        card = f.child<FamilyProfileCard>("familyProfileCard");
        QTRY_COMPARE(card->findChild<QWidget *>("stageRow")->findChild<Text *>("value")->text(), QString("تولد"));
        QTRY_COMPARE(card->findChild<QWidget *>("cityRow")->findChild<Text *>("value")->text(), QString("تهران"));
        container.listen(meProvider, &watcher, [](const auto &) {});
        QTRY_VERIFY(container.read(meProvider).hasValue());
        QCOMPARE(container.read(meProvider).value().name(), std::optional<QString>(QStringLiteral("مریم")));
        f.settle();

        QCOMPARE(spy.leaks, QStringList());
        QCOMPARE(heldValues, QStringList());
        // Every request since the sign-out carries B's token or none; never A's.
        const QList<RecordedRequest> requests = f.service.requests().mid(signedOutAt);
        QVERIFY(!requests.isEmpty());
        for (const RecordedRequest &request : requests) {
            const QByteArray authorization = request.header("authorization");
            QVERIFY2(authorization.isEmpty() || authorization == "Bearer token-b",
                     qPrintable(request.method + ' ' + request.path + ": " + authorization));
        }
    }
};

} // namespace nestara::test

QTEST_MAIN(nestara::test::FamilyPrivacyTest)
#include "test_family_privacy.moc"
