/*
 * Builds the page that turns a typed concern and chosen barriers into a plan. The text field and
 * the selection hold the input: example chips write to the first, barrier chips and the route's
 * query to the second. The button and the keyboard shortcuts meet in requestPlan, which checks the
 * input and triggers the _solve action. When the plan arrives, that action invalidates the last
 * plan and opens the plan page.
 */
#include "app/features/solver/presentation/solver_page.h"

#include "app/core/router/app_router.h"
#include "app/features/solver/data/solver_repository.h"
#include "app/features/solver/data/solved_plan.h"
#include "app/features/solver/presentation/solver_sections.h"
#include "app/shared/widgets/async_view.h"

#include "platform/widgets/button.h"
#include "platform/widgets/card.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

namespace {

const QString kNothingToSolve = QStringLiteral("مشکل را بنویسید یا حداقل یک موضوع انتخاب کنید.");

// The family's last plan as one row that opens it; its concern says which plan it is.
QWidget *lastPlanCard(const SolvedPlan &kept, std::function<void()> open)
{
    auto *card = new Card;
    card->setPadding(QMargins());
    // The concern may span several lines; simplified() turns line breaks and runs of spaces into
    // single spaces for the row.
    auto *tile = new ListTile(QStringLiteral("آخرین برنامه من"), kept.concern.simplified(), 2, card);
    tile->setObjectName(QStringLiteral("lastPlanTile"));
    tile->setLeadingIcon(QStringLiteral("history"));
    tile->setClickable(true);
    QObject::connect(tile, &QAbstractButton::clicked, tile, std::move(open));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tile);
    return card;
}

} // namespace

SolverPage::SolverPage(const PageContext &context, QWidget *parent)
    : Page(context, PageOptions{.title = QStringLiteral("مشکل من را حل کن")}, parent),
      _concern(new TextField({}, 4, 8)), _selection(new BarrierSelection(this))
{
    setObjectName(QStringLiteral("solverPage"));
    // Done before the chips are built, so a barrier named in the route is already chosen when they
    // first read the selection.
    preselectFrom(route());

    addSection(solverHeaderPanel());

    _concern->setObjectName(QStringLiteral("concernField"));
    _concern->setHint(QStringLiteral("مثلاً: ما بچه دوم می‌خواهیم، ولی مسکن نداریم."));
    _concern->setAccessibleName(QStringLiteral("مشکل خانواده"));
    addSection(_concern);
    addSection(exampleChips([this](const QString &example) { _concern->setText(example); }));

    addSection(new Text(QStringLiteral("یا موضوع را انتخاب کنید"), &TextTheme::titleSmall));
    // The selection belongs to the page and not to this view, so building the chips again after an
    // invalidation keeps the choices.
    auto *barriers = new AsyncView<std::vector<BarrierOption>>(
        [this](const std::vector<BarrierOption> &options) { return barrierChips(options, *_selection); },
        [this] { container().invalidate(barrierOptionsProvider); });
    barriers->bind(container(), barrierOptionsProvider);
    addSection(barriers);

    auto *request = new Button(Button::Variant::Filled, QStringLiteral("برنامه پیشنهادی خانواده من"));
    request->setObjectName(QStringLiteral("solveButton"));
    request->setIconName(QStringLiteral("auto_awesome"));
    addSection(request);

    // Opens without the service: the plan was kept when it came.
    auto *lastPlan = new AsyncView<std::optional<SolvedPlan>>([this](const std::optional<SolvedPlan> &kept) -> QWidget * {
        // The builder has to return a widget even when there is no plan; the watch below then
        // hides the whole view.
        if (!kept)
            return new QWidget;
        // The plan is copied into the callback because the tap comes long after this reference has
        // been handed in.
        return lastPlanCard(*kept, [this, plan = *kept] { router().push(routes::kPlan, plan); });
    });
    lastPlan->setObjectName(QStringLiteral("lastPlan"));
    lastPlan->bind(container(), lastPlanProvider);
    // The first test guards the second: value() is read only once the provider has one, and that
    // value may itself be an empty optional.
    watch(lastPlanProvider, [lastPlan](const platform::state::AsyncValue<std::optional<SolvedPlan>> &kept) {
        lastPlan->setVisible(kept.hasValue() && kept.value().has_value());
    });
    addSection(lastPlan);

    _solve = action([this](ActionScope &scope) -> QCoro::Task<> {
        // The concern goes exactly as typed; the keys in the order they were chosen.
        const QString concern = _concern->text();
        // Both inputs are copied before the wait, so the concern stored with the plan is the one
        // that was sent, even if the field is edited in the meantime.
        std::vector<QString> keys(_selection->keys().begin(), _selection->keys().end());
        auto solving = container().read(solverRepositoryProvider)->solve(std::move(keys), concern);
        FamilyPlan plan = co_await scope(std::move(solving));
        // Has to follow the answer: invalidated earlier, the row could read the previous plan
        // again.
        container().invalidate(lastPlanProvider);
        router().push(routes::kPlan, SolvedPlan{std::move(plan), concern});
    });
    _solve->bindBusy(request);
    connect(request, &QAbstractButton::clicked, this, &SolverPage::requestPlan);
    // Ctrl+Enter in the concern asks as well; plain Enter starts a new line.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, _concern);
        // Keeps the shortcut to the time when the field or a widget inside it has the focus.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &SolverPage::requestPlan);
    }
}

void SolverPage::requestPlan()
{
    // The shortcuts do not pass through the button, so its busy state alone would not stop a
    // second request.
    if (_solve->isRunning())
        return;
    // Trimming serves this test only: spaces without a barrier count as nothing, while the action
    // sends the text untrimmed.
    if (_concern->text().trimmed().isEmpty() && _selection->keys().isEmpty()) {
        showSnack(kNothingToSolve, 4000);
        return;
    }
    _solve->trigger();
}

void SolverPage::queryChanged() { preselectFrom(route()); }

void SolverPage::preselectFrom(const platform::router::RouteMatch &match)
{
    const std::optional<QString> barrier = match.queryValue(QStringLiteral("barrier"));
    // Compared with the route's last value, not with the selection: a barrier the user has
    // unchecked stays off when the same query is reported again. An absent barrier is remembered
    // too, so going from "a" to none and back to "a" adds it once more.
    const bool changed = barrier != _routeBarrier;
    _routeBarrier = barrier;
    if (barrier && changed)
        _selection->add(*barrier);
}

} // namespace nestara
