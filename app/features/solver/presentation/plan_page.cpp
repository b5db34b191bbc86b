/*
 * Builds the plan screen from the value handed over with the route and connects its links,
 * feedback and paper buttons. The constructor reads that value once; without a plan it adds an
 * empty state and stops. The builder methods use the stored plan unchecked, so they may run only
 * after that test. Sections are added in a fixed order: summary, steps, the optional groups,
 * feedback, disclaimer.
 */
#include "app/features/solver/presentation/plan_page.h"

#include "app/core/router/app_router.h"
#include "app/features/solver/data/solver_repository.h"
#include "app/features/solver/presentation/plan_paper.h"
#include "app/features/solver/presentation/plan_sections.h"
#include "app/shared/widgets/async_view.h"
#include "app/shared/widgets/benefit_card.h"
#include "app/shared/widgets/decor.h"
#include "app/shared/widgets/open_target.h"
#include "app/shared/widgets/service_tile.h"
#include "app/shared/widgets/story_card.h"

#include "platform/widgets/staged_column.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QScreen>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

namespace {

// Items of one section, stacked a little closer than the sections themselves.
QWidget *stack(const std::vector<QWidget *> &items)
{
    // Created without a parent; adding the items to its layout makes them children of the box, and
    // the caller has to place the box itself.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ThemeScope::of(box).spacing.s);
    for (QWidget *item : items)
        column->addWidget(item);
    return box;
}

// Makes one widget for each item, in list order. The callback returns a new widget, which the box
// then owns.
template <typename Item, typename Make>
QWidget *stackOf(const std::vector<Item> &items, Make make)
{
    std::vector<QWidget *> widgets;
    for (const Item &item : items)
        widgets.push_back(make(item));
    return stack(widgets);
}

} // namespace

// Accepts two kinds of route value. A solved plan is copied as it is; a bare plan is wrapped
// without a concern, so the printed version has no concern section. With neither, the page has
// nothing to show.
std::optional<SolvedPlan> PlanPage::solvedFromRoute() const
{
    if (const auto *solved = extra<SolvedPlan>())
        return *solved;
    if (const auto *plan = extra<FamilyPlan>())
        return SolvedPlan{*plan, {}};
    return std::nullopt;
}

// The date is taken once, when the page is built, so the date on paper and in the file name stays
// the same if the page is left open past midnight.
PlanPage::PlanPage(const PageContext &context, QWidget *parent)
    : Page(context,
           PageOptions{.title = QStringLiteral("برنامه پیشنهادی خانواده شما"), .back = Back::Pop, .backFallback = routes::kSolver},
           parent),
      _solved(solvedFromRoute()), _madeOn(QDate::currentDate())
{
    setObjectName(QStringLiteral("planPage"));
    if (!_solved) {
        // Reached by its address alone (a link, a restored location): there is nothing to show.
        addSection(new EmptyState(QStringLiteral("برنامه‌ای برای نمایش نیست؛ از «مشکل من را حل کن» یک برنامه بخواهید."),
                                  QStringLiteral("auto_awesome")));
        return;
    }
    addPaperActions();
    addPlan();
}

void PlanPage::addPlan()
{
    addSection(planSummaryPanel(_solved->plan));
    addSteps();
    addOptionalSections();
    addFeedback();
    auto *disclaimer = new Text(_solved->plan.disclaimer(), &TextTheme::bodySmall);
    disclaimer->setObjectName(QStringLiteral("planDisclaimer"));
    addSection(disclaimer);
}

// A plan may hold hundreds of steps: a screenful is built with the page, the rest in parts on the
// next turns of the event loop, so that the page shows (and takes keys) within a frame.
void PlanPage::addSteps()
{
    addSection(new SectionTitle(QStringLiteral("اقدامات پیشنهادی این ماه"), QStringLiteral("checklist")));
    const std::vector<ActionStep> &actions = _solved->plan.actions();
    // With no steps the section title stays and only the column is left out.
    if (actions.empty())
        return;
    std::vector<StagedColumn::Factory> steps;
    steps.reserve(actions.size());
    int number = 0;
    // Each factory may run long after this loop, so it holds its own copy of the step and its
    // number. The number is fixed when the factory is made, not when it runs: the first holds 1,
    // the second 2, however late their cards are built.
    for (const ActionStep &step : actions)
        steps.push_back([this, number = ++number, step] {
            return stepCard(number, step, [this](const QString &target) { openTarget(router(), target); });
        });
    // The usable height of the screen, or 900 when the widget has no screen, tells the column how
    // much to build at once.
    const int screenful = screen() ? screen()->availableGeometry().height() : 900;
    auto *column = new StagedColumn(std::move(steps), ThemeScope::of(this).spacing.s, screenful);
    column->setObjectName(QStringLiteral("planSteps"));
    addSection(column);
}

// A group's title and its items are added under the same test, so an empty list leaves no title
// behind.
void PlanPage::addOptionalSections()
{
    const FamilyPlan &p = _solved->plan;
    if (!p.benefits().empty()) {
        addSection(new SectionTitle(QStringLiteral("حمایت‌های قابل بررسی"), QStringLiteral("volunteer_activism")));
        addSection(stackOf(p.benefits(), [](const Benefit &b) { return new BenefitCard(b); }));
    }
    if (!p.services().empty()) {
        addSection(new SectionTitle(QStringLiteral("خدمات نزدیک شما"), QStringLiteral("place")));
        addSection(stackOf(p.services(), [](const ServiceCenter &c) { return new ServiceTile(c); }));
    }
    if (!p.offers().empty()) {
        addSection(new SectionTitle(QStringLiteral("تخفیف‌های باشگاه خانواده"), QStringLiteral("local_offer")));
        addSection(stackOf(p.offers(), [](const ClubOffer &o) { return offerCard(o); }));
    }
    if (!p.stories().empty()) {
        addSection(new SectionTitle(QStringLiteral("تجربه خانواده‌های مشابه"), QStringLiteral("forum")));
        addSection(stackOf(p.stories(), [](const Story &s) { return new StoryCard(s); }));
    }
    if (!p.articles().empty()) {
        addSection(new SectionTitle(QStringLiteral("بیشتر بدانید"), QStringLiteral("menu_book")));
        // The link keeps its own copy of the section, because the click comes after the reference
        // to the article has gone out of use.
        addSection(stackOf(p.articles(), [this](const Article &a) {
            return articleCard(a, [this, section = a.section()] {
                openTarget(router(), learnLocation(section));
            });
        }));
    }
}

void PlanPage::addFeedback()
{
    auto *card = new FeedbackCard;
    // Each answer is sent as pressed: no busy state and no single flight. A failure shows nothing
    // and leaves the buttons, so the family can answer again.
    connect(card, &FeedbackCard::answered, this, [this, card](FeedbackStatus status) {
        // Read when the button is pressed and copied into the task, along with the status, so the
        // task doesn't reach back into the plan while it waits.
        const std::int64_t requestId = _solved->plan.requestId();
        platform::page::runGuarded(
            card,
            [this, card, requestId, status](ActionScope &scope) -> QCoro::Task<> {
                auto reporting = container().read(solverRepositoryProvider)->reportStatus(requestId, status);
                // The thanks come only after this wait has ended normally. An exception skips them
                // and ends in the empty handler below, with the question still in place.
                co_await scope(std::move(reporting));
                card->showThanks();
            },
            [](std::exception_ptr) {});
    });
    addSection(card);
}

// The paper object gets its own copy of the plan and is a child of this page, so its message
// callback, which captures the page, doesn't outlive it. The buttons go to the top bar in the
// order they are returned.
void PlanPage::addPaperActions()
{
    auto *paper = new PlanPaper(PlanDocument(_solved->plan, _solved->concern, _madeOn), this,
                                [this](const QString &message) { showSnack(message); });
    for (QWidget *button : paper->buttons())
        addTopAction(button);
}

} // namespace nestara
