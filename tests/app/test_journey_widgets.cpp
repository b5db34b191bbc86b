// The journey's stage cards and the stage checklist.

#include "app/features/content/club/club_cards.h"
#include "app/features/content/common/content_tiles.h"
#include "app/features/content/journey/journey_cards.h"
#include "app/features/content/learn/article_card.h"
#include "app/features/content/market/market_card.h"
#include "tests/app/community_fixtures.h"

#include "platform/widgets/icon.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"

#include <QTest>

using namespace platform::widgets;

namespace nestara::test {

// The widgets are built by hand with ready texts and no service behind them. Each is a child of
// the test's window, which deletes it at the end.
class JourneyWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void stageCard_data()
    {
        QTest::addColumn<bool>("current");
        QTest::newRow("the family's stage") << true;
        QTest::newRow("another stage") << false;
    }

    // The mark and the arrow exclude each other: the family's own stage carries a TagLabel, any
    // other a left chevron. Both kinds can be opened.
    void stageCard()
    {
        QFETCH(bool, current);
        auto window = themedWindow();
        int taps = 0;
        auto *card = new JourneyStageCard(QStringLiteral("۳"), QStringLiteral("بارداری"), QStringLiteral("مراقبت‌ها"),
                                          current, [&taps] { ++taps; }, window.get());
        card->show();
        QCOMPARE(card->findChild<CircleBadge *>()->text(), QStringLiteral("۳"));
        QCOMPARE(card->findChild<TagLabel *>() != nullptr, current);
        const auto *chevron = card->findChild<Icon *>();
        // Passes for the current stage when there is no icon at all or when the first one is
        // something else, so the null test has to come first.
        QCOMPARE(chevron != nullptr && chevron->name() == QStringLiteral("chevron_left"), !current);
        // Every card opens its stage, by click or keyboard.
        QTest::mouseClick(card->tile(), Qt::LeftButton);
        card->tile()->setFocus();
        QTest::keyClick(card->tile(), Qt::Key_Space);
        // One tap from the mouse and one from the space key.
        QCOMPARE(taps, 2);
        // Title and description are joined by a Persian comma, so a screen reader gets the whole
        // card as one label.
        QCOMPARE(card->tile()->accessibleLabel(), QStringLiteral("بارداری، مراقبت‌ها"));
    }

    // The ticks go from empty to {1}, then {0, 1}; the second tap on row 1 leaves {0}, and the
    // space key on row 2 makes it {0, 2}.
    void ticksAddUp()
    {
        auto window = themedWindow();
        auto *list = new Checklist({QStringLiteral("اول"), QStringLiteral("دوم"), QStringLiteral("سوم")}, window.get());
        list->show();
        QVERIFY(list->ticked().empty());
        QTest::mouseClick(list->row(1), Qt::LeftButton);
        QTest::mouseClick(list->row(0), Qt::LeftButton);
        QCOMPARE(list->ticked(), (std::set<int>{0, 1}));
        QVERIFY(list->row(0)->isChecked() && list->row(1)->isChecked() && !list->row(2)->isChecked());
        // A second tap unticks; the keyboard ticks too.
        QTest::mouseClick(list->row(1), Qt::LeftButton);
        list->row(2)->setFocus();
        QTest::keyClick(list->row(2), Qt::Key_Space);
        QCOMPARE(list->ticked(), (std::set<int>{0, 2}));
        // The box drawn must follow the state: row 0 is still ticked, row 1 was unticked again.
        QCOMPARE(list->row(0)->findChild<Icon *>()->name(), QStringLiteral("check_box"));
        QCOMPARE(list->row(1)->findChild<Icon *>()->name(), QStringLiteral("check_box_outline_blank"));
    }

    // Two checklists with the same text in the same window share nothing: ticks belong to the
    // widget, not to the entry's wording.
    void aNewChecklistStartsEmpty()
    {
        auto window = themedWindow();
        auto *first = new Checklist({QStringLiteral("اول")}, window.get());
        first->toggle(0);
        QCOMPARE(first->ticked().size(), 1u);
        auto *again = new Checklist({QStringLiteral("اول")}, window.get());
        QVERIFY(again->ticked().empty());
        QVERIFY(!again->row(0)->isChecked());
    }

    // An empty list is valid input and gives a checklist with a count of zero.
    void emptyChecklistHasNoRows()
    {
        auto window = themedWindow();
        QCOMPARE((new Checklist({}, window.get()))->count(), 0);
    }
};

} // namespace nestara::test

// Provides main() for this test program.
QTEST_MAIN(nestara::test::JourneyWidgetsTest)
#include "test_journey_widgets.moc"
