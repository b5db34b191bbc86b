// The cards shared by the plan, services, benefits, journey and stories screens, and where a plan
// step's target leads.

#include "app/app.h"
#include "app/core/router/app_router.h"
#include "app/core/theme/app_palette.h"
#include "app/core/theme/app_theme.h"
#include "app/shared/widgets/benefit_card.h"
#include "app/shared/widgets/category_color.h"
#include "app/shared/widgets/open_target.h"
#include "app/shared/widgets/service_tile.h"
#include "app/shared/widgets/story_card.h"
#include "tests/support/app_window.h"
#include "tests/support/model_samples.h"
#include "tests/support/test_helpers.h"

#include "platform/widgets/bottom_sheet.h"
#include "platform/widgets/button.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QAccessible>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace platform::widgets;
using platform::json::Json;

namespace nestara::test {

namespace {

// A shown, right-to-left window under the palette "firoozeh", holding `card`.
struct CardWindow {
    // The window owns the card: adding it to the layout makes it a child, so tests pass a card
    // made with new and never delete it. Pointers into the card are good only while the CardWindow
    // lives.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    explicit CardWindow(QWidget *card)
    {
        // The theme is built once and shared by all windows of the run. The palette is
        // dereferenced without a check, so its id has to exist.
        static const auto theme = buildTheme(*paletteById(QStringLiteral("firoozeh")));
        window->setLayoutDirection(Qt::RightToLeft);
        // The theme is applied before the card joins the window, so the card meets its final
        // colours and fonts from the start.
        ThemeScope::apply(window.get(), theme->data());
        auto *column = new QVBoxLayout(window.get());
        column->addWidget(card);
        // The stretch takes up the spare height, leaving the card at its natural size at the top
        // instead of pulled over the window.
        column->addStretch();
        window->resize(700, 600);
        window->show();
        // Clicks, focus and visibility checks depend on a window that is really on screen, so the
        // constructor waits for that.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Gives null when no sheet is open, which the tests use both before opening one and after
    // closing it.
    BottomSheet *sheet() const { return window->findChild<BottomSheet *>(); }
};

QString textOf(const QWidget *root, const char *name)
{
    const auto *text = root->findChild<Text *>(QString::fromLatin1(name));
    return text ? text->text() : QStringLiteral("<none>");
}

} // namespace

// Tests change single fields of a sample's JSON and parse it, so the models are made the way the
// app makes them. Where only texts or the presence of a child matter, the card is built on the
// stack without a window. Clicks, keys and visibility need a CardWindow, and targets need the
// whole application with its router.
class SharedCardsTest : public QObject {
    Q_OBJECT

private slots:
    void categoryColour_data()
    {
        // The casts to quint32 are needed because Qt Test requires the type of each value to match
        // its column exactly; a bare literal would be an int.
        QTest::addColumn<QString>("category");
        QTest::addColumn<quint32>("colour");
        QTest::newRow("kindergarten") << "kindergarten" << quint32(0x0F766E);
        QTest::newRow("health") << "health" << quint32(0xF97360);
        QTest::newRow("fertility") << "fertility" << quint32(0x7C5CFF);
        QTest::newRow("counseling") << "counseling" << quint32(0x3BA9F5);
        QTest::newRow("municipal") << "municipal" << quint32(0xF5B841);
        QTest::newRow("bank") << "bank" << quint32(0xEC4899);
        QTest::newRow("recreation") << "recreation" << quint32(0x22C55E);
        // Seven colours serve eight categories, so education shares teal with kindergarten. Teal
        // is also the answer for an empty or unknown key.
        QTest::newRow("education wraps to teal") << "education" << quint32(0x0F766E);
        QTest::newRow("empty key") << "" << quint32(0x0F766E);
        QTest::newRow("unknown key") << "zoo" << quint32(0x0F766E);
    }

    void categoryColour()
    {
        QFETCH(QString, category);
        QFETCH(quint32, colour);
        QCOMPARE(categoryColor(category), Color::rgb(colour));
    }

    void benefitKindLabels_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("loan") << "loan" << "وام";
        QTest::newRow("grant") << "grant" << "کمک بلاعوض";
        QTest::newRow("insurance") << "insurance" << "بیمه";
        QTest::newRow("service") << "service" << "خدمت";
        QTest::newRow("housing") << "housing" << "مسکن";
        QTest::newRow("job") << "job" << "حمایت شغلی";
        // A kind without a label is shown as it came, so a new kind from the service gives a
        // readable card rather than a blank.
        QTest::newRow("unknown shows the key") << "voucher" << "voucher";
    }

    void benefitKindLabels()
    {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QCOMPARE(benefitKindLabel(kind), label);
    }

    void serviceMetaLine_data()
    {
        // The distance is kept as JSON text so that a row can hold either a number or null, which
        // a double column couldn't express.
        QTest::addColumn<QString>("category");
        QTest::addColumn<QByteArray>("distance"); // JSON
        QTest::addColumn<double>("rating");
        QTest::addColumn<int>("priceLevel");
        QTest::addColumn<QString>("meta");
        QTest::newRow("no distance") << "health" << QByteArray("null") << 4.5 << 2 << "مراکز درمانی · امتیاز ۴.۵ · $$";
        QTest::newRow("distance rounded to one digit")
            << "health" << QByteArray("12.345") << 4.5 << 2 << "مراکز درمانی · ۱۲.۳ کیلومتر · امتیاز ۴.۵ · $$";
        // Both numbers keep one decimal: 0.96 rounds up to 1.0 and a rating of 4.0 isn't cut to 4.
        // The price level is the number of dollar signs, one here.
        QTest::newRow("whole rating keeps its fraction") << "bank" << QByteArray("0.96") << 4.0 << 1
                                                          << "وام و بانک · ۱.۰ کیلومتر · امتیاز ۴.۰ · $";
        QTest::newRow("unknown category shows its key") << "zoo" << QByteArray("null") << 3.5 << 3 << "zoo · امتیاز ۳.۵ · $$$";
        // Level 0 would give an empty last part, so it has to be dropped together with its
        // separator.
        QTest::newRow("no price level, no dangling separator") << "education" << QByteArray("null") << 5.0 << 0 << "آموزش · امتیاز ۵.۰";
    }

    void serviceMetaLine()
    {
        QFETCH(QString, category);
        QFETCH(QByteArray, distance);
        QFETCH(double, rating);
        QFETCH(int, priceLevel);
        QFETCH(QString, meta);
        Json json = samples::serviceCenter();
        json["category"] = category.toStdString();
        json["distance_km"] = Json::parse(distance.toStdString());
        json["rating"] = rating;
        json["price_level"] = priceLevel;
        const ServiceCenter center = ServiceCenter::fromJson(json);
        // The namespace is spelled out because this slot has the same name and would hide the
        // function.
        QCOMPARE(nestara::serviceMetaLine(center), meta);
        ServiceTile tile(center);
        // The tile must show the very text the function returns, so the line can't be built
        // differently in the two places.
        QCOMPARE(textOf(&tile, "serviceMeta"), meta);
    }

    void serviceTileOpensTheDetailsByClickAndKeyboard_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("click") << false;
        QTest::newRow("enter") << true;
    }

    void serviceTileOpensTheDetailsByClickAndKeyboard()
    {
        QFETCH(bool, keyboard);
        Json json = samples::serviceCenter();
        // The number mixes a plus sign, spaces and a hyphen to show that only the digits are
        // turned into Persian ones.
        json["phone"] = "+98 21-8888 1234";
        auto *tile = new ServiceTile(ServiceCenter::fromJson(json));
        CardWindow w(tile);
        QCOMPARE(textOf(tile, "serviceName"), QString("درمانگاه مهر"));
        QCOMPARE(textOf(tile, "serviceAddress"), QString("خیابان آزادی"));
        QVERIFY(tile->findChild<QWidget *>("verifiedSeal"));
        // Only the start is compared: the name comes first and then the category, so a screen
        // reader says the most useful part first.
        QVERIFY(tile->accessibleName().startsWith(QString("درمانگاه مهر، مراکز درمانی")));
        QVERIFY(!w.sheet());
        if (keyboard) {
            tile->setFocus();
            QTest::keyClick(tile, Qt::Key_Return);
        } else {
            QTest::mouseClick(tile, Qt::LeftButton);
        }
        QTRY_VERIFY(w.sheet());
        // The texts are searched inside the sheet's content, which keeps the tile's own texts out
        // of the result.
        QWidget *details = w.sheet()->content();
        QCOMPARE(textOf(details, "detailsName"), QString("درمانگاه مهر"));
        QCOMPARE(textOf(details, "detailsDescription"), QString("شبانه‌روزی"));
        QCOMPARE(textOf(details, "detailsAddress"), QString("خیابان آزادی"));
        const auto *phone = details->findChild<Text *>("detailsPhone");
        QCOMPARE(phone->text(), QString("+۹۸ ۲۱-۸۸۸۸ ۱۲۳۴"));
        // The window runs right to left, and in that direction the plus sign and the groups of
        // digits would be reordered, so the number needs a direction of its own.
        QCOMPARE(phone->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(QAccessible::queryAccessibleInterface(w.sheet()->panel())->text(QAccessible::Name), QString("درمانگاه مهر"));
        QTest::keyClick(w.sheet(), Qt::Key_Escape);
        // The sheet is waited for because it needn't be gone by the time the key press returns.
        QTRY_VERIFY(!w.sheet());
    }

    void unverifiedCentreHasNoSeal()
    {
        Json json = samples::serviceCenter();
        json["verified"] = false;
        ServiceTile tile(ServiceCenter::fromJson(json));
        // The seal must not exist at all; a hidden one would still be found.
        QVERIFY(!tile.findChild<QWidget *>("verifiedSeal"));
    }

    void benefitValueChips_data()
    {
        QTest::addColumn<qint64>("monthly");
        QTest::addColumn<qint64>("oneTime");
        QTest::addColumn<QStringList>("chips");
        // Amounts are spelled qint64 to match the column type. Each positive amount gives one
        // chip, the monthly one first; zero and negative amounts give none.
        QTest::newRow("one-time only") << qint64(0) << qint64(50000000) << QStringList{"یکباره حدود ۵۰,۰۰۰,۰۰۰ تومان"};
        QTest::newRow("monthly first") << qint64(2500000) << qint64(1000)
                                       << QStringList{"ماهانه حدود ۲,۵۰۰,۰۰۰ تومان", "یکباره حدود ۱,۰۰۰ تومان"};
        QTest::newRow("both zero: no chip row") << qint64(0) << qint64(0) << QStringList{};
        QTest::newRow("negative values count as none") << qint64(-5) << qint64(0) << QStringList{};
    }

    void benefitValueChips()
    {
        QFETCH(qint64, monthly);
        QFETCH(qint64, oneTime);
        QFETCH(QStringList, chips);
        Json json = samples::benefit();
        json["monthly_value"] = monthly;
        json["one_time_value"] = oneTime;
        auto *card = new BenefitCard(Benefit::fromJson(json));
        CardWindow w(card);
        auto *row = card->findChild<QWidget *>("benefitValues");
        // With nothing to show, the row itself is absent, so it can't leave a gap in the card.
        QCOMPARE(row != nullptr, !chips.isEmpty());
        QStringList shown;
        if (row)
            for (const Chip *chip : row->findChildren<Chip *>())
                shown << chip->text();
        QCOMPARE(shown, chips);
    }

    void benefitCardHeaderAndExpansion()
    {
        Json json = samples::benefit();
        json["how_to_apply"] = "مراجعه به شعبه";
        auto *card = new BenefitCard(Benefit::fromJson(json));
        CardWindow w(card);
        ListTile *header = card->tile()->header();
        QCOMPARE(header->titleText()->text(), QString("وام ازدواج"));
        QCOMPARE(header->subtitleText()->text(), QString("وام · بانک مرکزی"));
        // The description exists from the start and is only hidden while the card is closed, so
        // its visibility is what the test has to check.
        auto *description = card->findChild<Text *>("benefitDescription");
        QVERIFY(!description->isVisible());
        // Keyboard: Tab reaches the header, Enter expands it.
        header->setFocus();
        QTest::keyClick(header, Qt::Key_Return);
        // Expanding may take a while to finish, so both the state and the visible text are
        // retried.
        QTRY_VERIFY(card->tile()->isExpanded());
        QTRY_VERIFY(description->isVisible());
        QCOMPARE(textOf(card, "howToApplyHeading"), QString("نحوه درخواست"));
        QCOMPARE(textOf(card, "howToApply"), QString("مراجعه به شعبه"));
    }

    void emptyHowToApplyHasNoHeading()
    {
        BenefitCard card(Benefit::fromJson(samples::benefit()));
        QVERIFY(!card.findChild<Text *>("howToApplyHeading"));
    }

    void storyCardLikeButton_data()
    {
        QTest::addColumn<bool>("withAction");
        QTest::newRow("plan screen: no action, disabled") << false;
        QTest::newRow("stories screen: the action runs") << true;
    }

    void storyCardLikeButton()
    {
        QFETCH(bool, withAction);
        Json json = samples::story();
        json["likes"] = 12;
        int likes = 0;
        // The explicit std::function gives both branches of the conditional a common type; without
        // an action, nullptr becomes an empty function. The counter is declared before the window,
        // so it outlives the card that refers to it.
        auto *card = new StoryCard(Story::fromJson(json), withAction ? std::function<void()>([&likes] { ++likes; }) : nullptr);
        CardWindow w(card);
        ListTile *header = card->tile()->header();
        QCOMPARE(header->titleText()->text(), QString("خانه کوچک"));
        QCOMPARE(header->subtitleText()->text(), QString("مادر آرین · مسکن"));
        card->tile()->setExpanded(true, false);
        Button *like = card->likeButton();
        QCOMPARE(like->text(), QString("مفید بود (۱۲)"));
        QCOMPARE(like->isEnabled(), withAction);
        // Being visible isn't enough for a click: the button must also have an unclipped area,
        // which it gains only once the expanded card is laid out.
        QTRY_VERIFY(like->isVisible() && !like->visibleRegion().isEmpty());
        QTest::mouseClick(like, Qt::LeftButton);
        // A disabled button ignores the click, so the counter stays at 0 without an action and
        // reaches 1 with one.
        QCOMPARE(likes, withAction ? 1 : 0);
        // The card shows the count it was given; the screen decides what a like changes.
        QCOMPARE(like->text(), QString("مفید بود (۱۲)"));
    }

    void openTarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("branch"); // -1: a page pushed over the shell
        QTest::newRow("benefits are pushed") << "/benefits?eligible=1" << true << "/benefits?eligible=1" << -1;
        QTest::newRow("services branch with its category") << "/services?category=bank" << true << "/services?category=bank" << 2;
        // The map has no place of its own: the target leads to the services branch, and the next
        // row shows that its query goes along.
        QTest::newRow("map opens services") << "/map" << true << "/services" << 2;
        QTest::newRow("map keeps its query") << "/map?category=health" << true << "/services?category=health" << 2;
        QTest::newRow("solver branch") << "/solver" << true << "/solver" << 1;
        QTest::newRow("family branch") << "/family" << true << "/family" << 4;
        QTest::newRow("learn section pushed") << "/learn?section=fathers" << true << "/learn?section=fathers" << -1;
        QTest::newRow("unknown path still pushed") << "/nowhere" << true << "/nowhere" << -1;
        // A target that can't be parsed must leave the app where it was, on the home branch with
        // nothing to go back to. The next row demands the same for a broken percent escape.
        QTest::newRow("unparsable opens nothing") << "http://[::1/x" << false << "/home" << 0;
        QTest::newRow("bad escape opens nothing") << "/benefits?eligible=%zz" << false << "/home" << 0;
    }

    void openTarget()
    {
        QFETCH(QString, target);
        QFETCH(bool, opened);
        QFETCH(QString, location);
        QFETCH(int, branch);
        AppWindow app;
        app.show();
        platform::router::Router &router = app.router();
        QCOMPARE(router.currentLocation(), QString("/home"));
        // The qualified name reaches the function, which this slot would otherwise hide. Its
        // result tells whether anything was opened.
        QCOMPARE(nestara::openTarget(router, target), opened);
        QCOMPARE(router.currentLocation(), location);
        // Only a pushed page can be popped, so this separates it from a switch of branch. The
        // branch number is compared just for the latter.
        QCOMPARE(router.canPop(), branch < 0);
        if (branch >= 0)
            QCOMPARE(router.currentBranch(), branch);
    }
};

} // namespace nestara::test

// The class lives in a namespace, so the macro gets its full name.
QTEST_MAIN(nestara::test::SharedCardsTest)
#include "test_shared_cards.moc"
