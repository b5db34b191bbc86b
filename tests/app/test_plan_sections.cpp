// The plan screen's parts driven as widgets: the counters and tags, numbered steps that open only
// their targets, the offers' percentage, and the feedback card's two states.

#include "app/core/theme/app_palette.h"
#include "app/core/theme/app_theme.h"
#include "app/features/solver/presentation/plan_sections.h"
#include "app/features/solver/presentation/solver_sections.h"
#include "app/resources/fonts.h"
#include "tests/support/model_samples.h"

#include "platform/widgets/button.h"
#include "platform/widgets/chip.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include "tests/app/themed_window.h"

#include <QTest>
#include <QVBoxLayout>

using namespace nestara;
using namespace platform::widgets;
namespace samples = nestara::test::samples;
using samples::Json;

namespace {

// Tests the parts of the plan and solver screens one by one, each built by hand and put in a
// themed window, with no page, router or service behind it. What a part hands out through a
// callback or signal is collected in a local variable and compared, while what it shows is read
// from its child widgets by object name or by the barrierKey property. Clicks and visibility
// checks come after the part is in its Window.
struct Window : test::ThemedWindow {
    explicit Window(QWidget *content) : ThemedWindow(content, {760, 600}) {}
};

Json repeated(const Json &item, int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(item);
    return list;
}

// Results follow the widget tree, so the expected lists fix the order on screen parts as well as
// the wording.
QStringList texts(const QWidget *root, const char *name)
{
    QStringList out;
    for (const Text *t : root->findChildren<Text *>(QString::fromLatin1(name)))
        out << t->text();
    return out;
}

// Keys come in the order of the chips, not the order they were chosen; that second order is read
// from the selection itself.
QStringList checked(const QWidget *root)
{
    QStringList keys;
    for (const FilterChip *c : root->findChildren<FilterChip *>())
        if (c->isChecked())
            keys << c->property("barrierKey").toString();
    return keys;
}

// Null when no chip has the key. The clicks below pass the result on unchecked, so they may name
// listed options only.
FilterChip *chip(const QWidget *root, const QString &key)
{
    for (FilterChip *c : root->findChildren<FilterChip *>())
        if (c->property("barrierKey").toString() == key)
            return c;
    return nullptr;
}

} // namespace

class TestPlanSections : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests; if it fails, QtTest runs none of them, so no part is laid out
    // without the bundled fonts.
    void initTestCase() { QVERIFY(installBundledFonts()); }

    void countersAndTags()
    {
        Json plan = samples::plan();
        plan["benefits"] = repeated(samples::benefit(), 3);
        // An explicit empty list, which must show as a zero in second place and not drop its
        // counter.
        plan["services"] = Json::array();
        plan["offers"] = repeated(samples::clubOffer(), 2);
        plan["actions"] = repeated(samples::actionStep(), 5);
        // The second barrier has no key: a title alone must be enough for a tag.
        plan["barriers"] = Json::array({Json{{"title", "مسکن"}, {"key", "housing"}}, Json{{"title", "هزینه‌ها"}}});
        auto *panel = planSummaryPanel(FamilyPlan::fromJson(plan));
        Window w(panel);
        QCOMPARE(texts(panel, "planCounterValue"), (QStringList{"۳", "۰", "۲", "۵"}));
        const QWidget *tags = panel->findChild<QWidget *>("planBarrierTags");
        QStringList names;
        // Direct children only, because a tag may hold widgets of its own, whose names would end
        // up in the list.
        for (const QWidget *tag : tags->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            names << tag->accessibleName();
        QCOMPARE(names, (QStringList{"مسکن", "هزینه‌ها"}));
    }

    void stepsOpenOnlyTheirTargets()
    {
        QStringList opened;
        // The target is taken as Json so that one helper can make both a null target and a path.
        const auto step = [](const char *title, const Json &target) {
            return ActionStep::fromJson(Json{{"title", title}, {"detail", "—"}, {"target", target}});
        };
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->addWidget(stepCard(1, step("بی‌مقصد", nullptr), [&](const QString &t) { opened << t; }));
        column->addWidget(stepCard(2, step("مشاوره", "/services?category=counseling"), [&](const QString &t) { opened << t; }));
        Window w(box);
        const auto tiles = box->findChildren<ListTile *>("planStep");
        QCOMPARE(texts(box, "stepNumber"), (QStringList{"۱", "۲"}));
        QTest::mouseClick(tiles[0], Qt::LeftButton);
        QVERIFY(opened.isEmpty());
        QTest::mouseClick(tiles[1], Qt::LeftButton);
        QCOMPARE(opened, QStringList{"/services?category=counseling"});
        // The keyboard must open the target just as the mouse does: the list grows from one entry
        // to two.
        QTest::keyClick(tiles[1], Qt::Key_Space);
        QCOMPARE(opened.size(), 2);
    }

    void anOfferShowsItsPercent()
    {
        Json offer = samples::clubOffer();
        offer["discount_percent"] = 15;
        auto *card = offerCard(ClubOffer::fromJson(offer));
        Window w(card);
        QCOMPARE(texts(card, "offerPercent"), QStringList{"٪۱۵"});
        // An offer is for reading only, so its tile must not react like a step with a target.
        QVERIFY(!card->findChild<ListTile *>()->isClickable());
    }

    void feedbackAsksThenThanks()
    {
        auto *card = new FeedbackCard;
        Window w(card);
        QList<FeedbackStatus> answers;
        // Collects the answers in the order they are given; nothing here replies to them.
        connect(card, &FeedbackCard::answered, this, [&](FeedbackStatus s) { answers << s; });
        QTest::mouseClick(card->button(FeedbackStatus::ReceivedService), Qt::LeftButton);
        QTest::mouseClick(card->button(FeedbackStatus::FoundService), Qt::LeftButton);
        QCOMPARE(answers, (QList<FeedbackStatus>{FeedbackStatus::ReceivedService, FeedbackStatus::FoundService}));
        // Two answers have not changed the card. It only reports, and turns to thanks when its
        // user calls showThanks(), which lets the page wait for a successful reply.
        QVERIFY(!card->isThanked());
        card->showThanks();
        QVERIFY(card->isThanked());
        QVERIFY(!card->button(FeedbackStatus::FoundService)->isVisible());
        QVERIFY(!card->button(FeedbackStatus::ReceivedService)->isVisible());
        QVERIFY(card->findChild<Text *>("feedbackThanks")->isVisible());
    }

    void barrierChipsFollowTheSelection()
    {
        // Shared by the chips and the test: a click changes it, and a change made here must show
        // on the chips. It is declared before the window so that it outlives it.
        BarrierSelection selection;
        selection.add("cost");
        const Json options = Json::array({Json{{"key", "housing"}, {"title", "مسکن"}}, Json{{"key", "cost"}, {"title", "هزینه‌ها"}}});
        std::vector<BarrierOption> list;
        for (const Json &o : options)
            list.push_back(BarrierOption::fromJson(o));
        auto *chips = barrierChips(list, selection);
        Window w(chips);
        QCOMPARE(checked(chips), QStringList{"cost"});
        // From [cost], this click gives [cost, housing]; the next takes cost out, leaving
        // [housing]; the last puts it back at the end, giving [housing, cost].
        QTest::mouseClick(chip(chips, "housing"), Qt::LeftButton);
        QTest::mouseClick(chip(chips, "cost"), Qt::LeftButton);
        QTest::mouseClick(chip(chips, "cost"), Qt::LeftButton);
        // Keys in the order they were chosen.
        QCOMPARE(selection.keys(), (QStringList{"housing", "cost"}));
        // Changed from outside this time: the housing chip must untick without being clicked.
        selection.remove("housing");
        QCOMPARE(checked(chips), QStringList{"cost"});
        // A key with no chip is kept in the selection all the same, after the ones already there.
        selection.add("unlisted");
        QCOMPARE(selection.keys(), (QStringList{"cost", "unlisted"}));
    }

    void anExampleHandsOverItsText()
    {
        QString used;
        auto *chips = exampleChips([&](const QString &text) { used = text; });
        Window w(chips);
        const auto buttons = chips->findChildren<QAbstractButton *>();
        QCOMPARE(buttons.size(), 3);
        // The middle of the three is pressed, so handing over the first or last example by mistake
        // would be noticed.
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        QCOMPARE(used, QString("می‌ترسم بعد از بچه‌دار شدن نتوانم درسم را ادامه بدهم."));
    }
};

QTEST_MAIN(TestPlanSections)
#include "test_plan_sections.moc"
