/*
 * Gathers the calculator's inputs into a CalculationRequest and shows the latest result beneath
 * them. The constructor fills the inputs from the profile or from defaults; after that the widgets
 * hold the state, apart from the city, which is tracked in _cityId. When the button is pressed,
 * CalculatorPage calls request(), which reads everything at that moment, and later passes the
 * finished view to showResult().
 */
#include "app/features/solver/presentation/calculator_form.h"

#include "app/core/utils/format.h"
#include "app/shared/models/key_label.h"
#include "app/features/solver/presentation/counter_row.h"

#include "platform/widgets/button.h"
#include "platform/widgets/dropdown.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

#include <array>

namespace nestara {

using namespace platform::widgets;

namespace {

// The profile's housing and employment options, as the family form lists them.
constexpr std::array<KeyLabel, 3> kHousing{{
    {"owner", "مالک"},
    {"rent", "مستأجر"},
    {"with_family", "ساکن منزل اقوام"},
}};
// The keys are what request() sends and what the profile's value is matched against; the labels
// are only for display.
constexpr std::array<KeyLabel, 3> kEmployment{{
    {"employed", "شاغل"},
    {"student", "دانشجو"},
    {"none", "خانه‌دار / بدون شغل"},
}};

// A stored amount as starting text: empty for 0, else its Latin digits.
QString amountText(std::int64_t value) { return value == 0 ? QString() : QString::number(value); }

// What an amount field holds: commas dropped, Persian digits read as Latin, an optional sign and
// surrounding blanks allowed; anything else (letters, an empty field, an overflow) is 0.
std::int64_t parseAmount(const QString &text)
{
    bool ok = false;
    // The copy is needed because remove() edits in place, and the commas must go because
    // toLongLong() rejects them: "۱۲,۵۰۰,۰۰۰" becomes 12500000.
    const qlonglong value = toLatinDigits(QString(text).remove(QLatin1Char(','))).trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

Dropdown *optionsDropdown(const QString &label, KeyLabels options, const QString &current)
{
    auto *dropdown = new Dropdown(label);
    for (const KeyLabel &option : options)
        dropdown->addItem(QString::fromUtf8(option.label), QString::fromLatin1(option.key));
    // Selected after the items are added, so that there is an entry for the value to match.
    dropdown->setCurrentData(current);
    return dropdown;
}

TextField *amountField(const QString &label, const QString &start)
{
    auto *field = new TextField(label);
    field->setInputHint(TextField::InputHint::Numeric);
    // Keeps digits in their usual order within the right-to-left form.
    field->setLeftToRight(true);
    field->setText(start);
    return field;
}

} // namespace

CalculatorForm::CalculatorForm(const std::vector<City> &cities, const std::optional<FamilyProfile> &profile, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("calculatorForm"));
    // The profile's city wins, then the first in the list; with neither, the city stays unset.
    if (profile && profile->cityId())
        _cityId = profile->cityId();
    else if (!cities.empty())
        _cityId = cities.front().id();

    _city = new Dropdown(QStringLiteral("شهر"));
    _city->setObjectName(QStringLiteral("cityDropdown"));
    for (const City &city : cities)
        _city->addItem(city.name(), QVariant::fromValue<qlonglong>(city.id()));
    // Uses the same qlonglong type as the items above, so the lookup compares like with like.
    if (_cityId)
        _city->setCurrentData(QVariant::fromValue<qlonglong>(*_cityId));
    // Connected only after the list is filled and the start value chosen, so that setup cannot
    // overwrite _cityId. A profile city absent from the list therefore stays in the request until
    // the user picks another.
    connect(_city, &Dropdown::currentIndexChanged, this, [this] { _cityId = _city->currentData().toLongLong(); });

    _income = amountField(QStringLiteral("درآمد ماهانه (تومان)"), profile ? amountText(profile->monthlyIncome()) : QString());
    _income->setObjectName(QStringLiteral("incomeField"));
    _housing = optionsDropdown(QStringLiteral("وضعیت مسکن"), kHousing, profile ? profile->housingStatus() : QStringLiteral("rent"));
    _housing->setObjectName(QStringLiteral("housingDropdown"));
    _housingCost = amountField(QStringLiteral("هزینه ماهانه مسکن (تومان)"),
                               profile ? amountText(profile->monthlyHousingCost()) : QString());
    _housingCost->setObjectName(QStringLiteral("housingCostField"));
    _motherJob = optionsDropdown(QStringLiteral("وضعیت شغلی مادر"), kEmployment,
                                 profile ? profile->motherEmployment() : QStringLiteral("none"));
    _motherJob->setObjectName(QStringLiteral("motherJobDropdown"));
    _current = new CounterRow(QStringLiteral("تعداد فرزندان فعلی"), profile ? int(profile->childrenCount()) : 0, 0, std::nullopt);
    _current->setObjectName(QStringLiteral("currentChildren"));
    // Starts at 1 with or without a profile, unlike the count of current children.
    _planned = new CounterRow(QStringLiteral("اعضای جدید در برنامه"), 1, 1, 5);
    _planned->setObjectName(QStringLiteral("plannedMembers"));
    _calculate = new Button(Button::Variant::Filled, QStringLiteral("محاسبه"));
    _calculate->setObjectName(QStringLiteral("calculateButton"));

    // Inside a scrolling page the form (and the result under it) takes its full height rather
    // than being squeezed into the window.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(ThemeScope::of(this).spacing.m);
    // The order here is the order on screen. Adding each input to the layout also makes the form
    // its parent, which is why none was given one above.
    for (QWidget *input : std::initializer_list<QWidget *>{_city, _income, _housing, _housingCost, _motherJob, _current, _planned, _calculate})
        _column->addWidget(input);
    // Height the page gives beyond what the entries need stays below them, never between them.
    _column->addStretch(1);
}

CalculationRequest CalculatorForm::request() const
{
    CalculationRequest request;
    // Taken from the member because an unset city must stay unset; converting empty dropdown data
    // would yield 0 instead.
    request.cityId = _cityId;
    request.monthlyIncome = parseAmount(_income->text());
    request.monthlyHousingCost = parseAmount(_housingCost->text());
    request.housingStatus = _housing->currentData().toString();
    request.currentChildren = _current->value();
    request.plannedChildren = _planned->value();
    request.motherEmployment = _motherJob->currentData().toString();
    return request;
}

void CalculatorForm::showResult(QWidget *view)
{
    // Deleting the old view also takes it out of the layout, so the count below is right again; on
    // the first call the pointer is null and nothing happens. The form owns the view from here on,
    // so callers must not delete it, nor pass in the one already shown.
    delete _result;
    _result = view;
    // The last layout item is the stretch, so this index lands between the button and the stretch:
    // eight inputs and the stretch make 9 items, and the view goes in at 8.
    _column->insertWidget(_column->count() - 1, view);
}

} // namespace nestara
