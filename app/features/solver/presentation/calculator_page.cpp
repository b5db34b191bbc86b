#include "app/features/solver/presentation/calculator_page.h"

#include "app/core/router/app_router.h"
#include "app/features/family/data/family_repository.h"
#include "app/features/solver/data/solver_repository.h"
#include "app/features/solver/presentation/calculation_result_view.h"
#include "app/features/solver/presentation/calculator_form.h"
#include "app/shared/widgets/async_view.h"

#include "platform/widgets/button.h"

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

    _calculate = action([this](ActionScope &scope) -> QCoro::Task<> {
        if (!_form)
            co_return;
        auto calculating = container().read(solverRepositoryProvider)->calculate(_form->request());
        CalculationResult result = co_await scope(std::move(calculating));
        if (_form)
            _form->showResult(new CalculationResultView(result));
    });

    auto *cities = new AsyncView<std::vector<City>>([this](const std::vector<City> &list) { return buildForm(list); },
                                                    [this] { container().invalidate(citiesProvider); });
    cities->bind(container(), citiesProvider);
    addSection(cities);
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
