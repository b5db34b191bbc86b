#include "app/features/solver/presentation/calculator_page.h"

#include "app/core/router/app_router.h"
#include "app/features/family/data/family_repository.h"
#include "app/features/solver/data/solver_repository.h"
#include "app/features/solver/presentation/calculation_result_view.h"
#include "app/features/solver/presentation/calculator_form.h"
#include "app/shared/widgets/async_view.h"

#include "platform/widgets/button.h"
#include "platform/widgets/theme_scope.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <memory>

namespace nestara {

CalculatorPage::CalculatorPage(const PageContext &context, QWidget *parent)
    : Page(context,
           PageOptions{.title = QStringLiteral("محاسبه‌گر هزینه خانواده"), .back = Back::Pop, .backFallback = routes::kHome},
           parent)
{
    setObjectName(QStringLiteral("calculatorPage"));
    // The profile only seeds the entries; the calculator never waits for it.
    watch(familyProfileProvider, [this](const platform::state::AsyncValue<std::optional<FamilyProfile>> &value) {
        if (!_form && value.hasValue())
            _profile = value.value();
    });

    // Triggered from the form's own button, and the form stays once built (the view keeps its
    // first value): the form is there before and after the wait.
    _calculate = action([this](ActionScope &scope) -> QCoro::Task<> {
        auto calculating = container().read(solverRepositoryProvider)->calculate(_form->request());
        CalculationResult result = co_await scope(std::move(calculating));
        auto *view = new CalculationResultView(result);
        _form->showResult(view);
        revealResult(view);
    });

    auto *cities = new AsyncView<std::vector<City>>([this](const std::vector<City> &list) { return buildForm(list); },
                                                    [this] { container().invalidate(citiesProvider); });
    cities->keepFirstValue();
    cities->bind(container(), citiesProvider);
    addSection(cities);
}

// The result sits under the button, often below the window's edge: the page scrolls until its
// summary is in sight. The page grows in steps while the result is laid out, so each step scrolls
// again, until the summary has been seen whole.
void CalculatorPage::revealResult(QWidget *result)
{
    auto *summary = result->findChild<QWidget *>(QStringLiteral("resultSummary"));
    if (!summary)
        return;
    QScrollArea *area = scrollArea();
    const int margin = platform::widgets::ThemeScope::of(this).spacing.l;
    auto following = std::make_shared<QMetaObject::Connection>();
    const auto reveal = [area, summary, margin, following] {
        area->ensureWidgetVisible(summary, 0, margin);
        // Before its first layout the summary has no real place or size yet.
        const bool laidOut = summary->isVisible() && summary->height() >= summary->minimumSizeHint().height();
        const QRect shown(summary->mapTo(area->viewport(), QPoint()), summary->size());
        if (laidOut && area->viewport()->rect().contains(shown))
            QObject::disconnect(*following);
    };
    // Queued: by then the summary has its size for the new range as well.
    *following = connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, summary, reveal, Qt::QueuedConnection);
    QTimer::singleShot(0, summary, reveal);
}

QWidget *CalculatorPage::buildForm(const std::vector<City> &cities)
{
    auto *form = new CalculatorForm(cities, _profile);
    _form = form;
    _calculate->bindBusy(form->calculateButton());
    connect(form->calculateButton(), &QAbstractButton::clicked, _calculate, &Action::trigger);
    return form;
}

} // namespace nestara
