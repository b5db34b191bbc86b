/*
 * Builds the family questions as a column of inputs and turns their state back into a
 * FamilyProfile on request. The city, the dropdown answers and the number of children live in
 * members that start from the given profile and follow the user's choices. The two amounts, the
 * insurance switch, the name and the gender stay in their widgets and are read when profile(),
 * name() or gender() is called. The constructor creates the widgets those getters rely on, the
 * name and gender ones only in onboarding.
 */
#include "app/features/family/presentation/family_form.h"

#include "app/core/utils/format.h"

#include "platform/widgets/button.h"
#include "platform/widgets/dropdown.h"
#include "platform/widgets/segmented_button.h"
#include "platform/widgets/switch.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

// The members are seeded before any widget is built, because choice() and childrenRow() read them
// for the first display and change them later. The body has to use _cities, since the `cities`
// parameter has been moved from by then.
FamilyForm::FamilyForm(const FamilyProfile &start, std::vector<City> cities, bool onboarding, QWidget *parent)
    : QWidget(parent), _cities(std::move(cities)), _cityId(start.cityId()), _marital(start.maritalStatus()),
      _stage(start.stage()), _children(int(start.childrenCount())), _housing(start.housingStatus()),
      _fatherJob(start.fatherEmployment()), _motherJob(start.motherEmployment())
{
    setObjectName(QStringLiteral("familyForm"));
    // A profile without a city starts on the first city, so saving untouched sends a real city.
    if (!_cityId && !_cities.empty())
        _cityId = _cities.front().id();

    const Spacing space = ThemeScope::of(parent).spacing;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space.l);

    if (onboarding) {
        column->addWidget(new Text(QStringLiteral("با چند سؤال کوتاه، پیشنهادها را دقیق‌تر می‌کنیم. همه موارد اختیاری و قابل تغییرند."),
                                   &TextTheme::bodyMedium));
        _name = new TextField(QStringLiteral("نام شما"));
        _name->setObjectName(QStringLiteral("nameField"));
        column->addWidget(_name);
        _gender = new SegmentedButton;
        _gender->setObjectName(QStringLiteral("genderSegments"));
        _gender->setAccessibleName(QStringLiteral("جنسیت"));
        // Lets a picked gender be taken back, as the question is optional; with nothing selected
        // gender() returns nullopt.
        _gender->setClearable(true);
        // The segments must follow the table's order, because gender() uses the selected index to
        // look up genderOptions.
        for (const FamilyOption &option : genderOptions)
            _gender->addSegment(QString::fromUtf8(option.label));
        column->addWidget(_gender, 0, Qt::AlignLeading);
    }

    auto *city = new Dropdown(QStringLiteral("شهر محل زندگی"));
    city->setObjectName(QStringLiteral("cityChoice"));
    for (const City &c : _cities)
        city->addItem(c.name(), QVariant::fromValue(qint64(c.id())));
    // A city the list does not hold shows no entry but is kept unless the user picks one.
    if (_cityId)
        city->setCurrentData(QVariant::fromValue(qint64(*_cityId)));
    // The item's data is the city's id, so the index is turned into an id here and not into a
    // position in _cities.
    connect(city, &Dropdown::activated, this, [this, city](int index) { _cityId = city->itemData(index).toLongLong(); });
    column->addWidget(city);

    column->addWidget(choice(QStringLiteral("وضعیت تأهل"), maritalOptions, _marital, "maritalChoice"));
    column->addWidget(choice(QStringLiteral("در کدام مرحله هستید؟"), stageOptions, _stage, "stageChoice"));
    column->addWidget(childrenRow());
    _income = numberField(QStringLiteral("درآمد ماهانه خانوار (تومان)"), start.monthlyIncome(), "incomeField");
    _income->setHelperText(QStringLiteral("تقریبی کافی است"));
    column->addWidget(_income);
    column->addWidget(choice(QStringLiteral("وضعیت مسکن"), housingOptions, _housing, "housingChoice"));
    _housingCost = numberField(QStringLiteral("هزینه ماهانه مسکن (اجاره/قسط، تومان)"), start.monthlyHousingCost(), "housingCostField");
    column->addWidget(_housingCost);
    column->addWidget(choice(QStringLiteral("وضعیت شغلی پدر"), employmentOptions, _fatherJob, "fatherJobChoice"));
    column->addWidget(choice(QStringLiteral("وضعیت شغلی مادر"), employmentOptions, _motherJob, "motherJobChoice"));

    _insurance = new SwitchRow(QStringLiteral("بیمه درمانی داریم"));
    _insurance->setObjectName(QStringLiteral("insuranceSwitch"));
    _insurance->toggle()->setAccessibleName(QStringLiteral("بیمه درمانی داریم"));
    _insurance->setChecked(start.hasInsurance());
    column->addWidget(_insurance);

    _save = new Button(Button::Variant::Filled, QStringLiteral("ذخیره"));
    _save->setObjectName(QStringLiteral("saveButton"));
    _save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(_save);
    if (onboarding) {
        _later = new Button(Button::Variant::Text, QStringLiteral("بعداً"));
        _later->setObjectName(QStringLiteral("laterButton"));
        column->addWidget(_later, 0, Qt::AlignHCenter);
    }
}

// Shows the table's labels but stores its keys: picking the last stage sets _stage to "growth".
// The handler keeps a reference to `key` after this method returns, so callers must pass a string
// that lives as long as the form, as the constructor does with its members; a local would dangle.
Dropdown *FamilyForm::choice(const QString &label, FamilyOptions options, QString &key, const char *objectName)
{
    auto *dropdown = new Dropdown(label);
    dropdown->setObjectName(QString::fromLatin1(objectName));
    for (const FamilyOption &option : options)
        dropdown->addItem(QString::fromUtf8(option.label), QString::fromLatin1(option.key));
    // A value the table does not know is shown as sent and kept unless the user picks another.
    if (labelOf(options, key) == key)
        dropdown->addItem(key, key);
    // Selected after the items are in, including the extra one for an unknown key, so that the
    // current value has an entry to match.
    dropdown->setCurrentData(key);
    connect(dropdown, &Dropdown::activated, this, [dropdown, &key](int index) { key = dropdown->itemData(index).toString(); });
    return dropdown;
}

QWidget *FamilyForm::childrenRow()
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("childrenRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Text(QStringLiteral("تعداد فرزندان"), &TextTheme::bodyLarge), 1, Qt::AlignVCenter);
    _fewer = new IconButton(QStringLiteral("remove"), QStringLiteral("یک فرزند کمتر"));
    _fewer->setObjectName(QStringLiteral("fewerChildren"));
    _childrenCount = new Text(QString(), &TextTheme::titleLarge);
    _childrenCount->setObjectName(QStringLiteral("childrenCount"));
    _childrenCount->setAlignment(Qt::AlignHCenter);
    auto *more = new IconButton(QStringLiteral("add"), QStringLiteral("یک فرزند بیشتر"));
    more->setObjectName(QStringLiteral("moreChildren"));
    layout->addWidget(_fewer);
    layout->addWidget(_childrenCount, 0, Qt::AlignVCenter);
    layout->addWidget(more);
    // Both buttons work from the current _children at the time of the click, and setChildren
    // applies the lower limit.
    connect(_fewer, &QAbstractButton::clicked, this, [this] { setChildren(_children - 1); });
    connect(more, &QAbstractButton::clicked, this, [this] { setChildren(_children + 1); });
    // Comes last because setChildren writes to _childrenCount and _fewer, which must exist by
    // then. It also brings a negative starting count up to 0.
    setChildren(_children);
    return row;
}

// The one place that changes the count after construction, keeping number, text and button in
// step. From 1, one fewer gives 0 and disables the "fewer" button; one more gives 1 and enables it
// again. There is no upper limit here.
void FamilyForm::setChildren(int children)
{
    _children = std::max(0, children);
    _childrenCount->setText(toPersianDigits(_children));
    // The bare number would not tell a screen reader what is being counted.
    _childrenCount->setAccessibleName(QStringLiteral("تعداد فرزندان: ") + toPersianDigits(_children));
    _fewer->setEnabled(_children > 0);
}

TextField *FamilyForm::numberField(const QString &label, std::int64_t value, const char *objectName)
{
    auto *field = new TextField(label);
    field->setObjectName(QString::fromLatin1(objectName));
    field->setInputHint(TextField::InputHint::Numeric);
    // A stored 0 starts as an empty field, and an empty field is read back as 0, so an untouched
    // amount keeps its value.
    field->setText(numberFieldText(value));
    return field;
}

// Amounts are parsed anew on each call, and text that is not a number becomes 0 without an error:
// "12,000,000" gives 12000000, "12m" gives 0.
FamilyProfile FamilyForm::profile() const
{
    return FamilyProfile({
        .cityId = _cityId,
        .maritalStatus = _marital,
        .stage = _stage,
        .childrenCount = _children,
        .monthlyIncome = parseNumberField(_income->text()),
        .housingStatus = _housing,
        .monthlyHousingCost = parseNumberField(_housingCost->text()),
        .fatherEmployment = _fatherJob,
        .motherEmployment = _motherJob,
        .hasInsurance = _insurance->isChecked(),
    });
}

// _name is null outside onboarding, hence the check.
QString FamilyForm::name() const { return _name ? _name->text().trimmed() : QString(); }

// Returns the option's key, not its label: index 0 gives "female" and index 1 gives "male".
std::optional<QString> FamilyForm::gender() const
{
    // The null check must come first, as the segments exist only in onboarding.
    if (!_gender || _gender->selectedIndex() < 0)
        return std::nullopt;
    return QString::fromLatin1(genderOptions[std::size_t(_gender->selectedIndex())].key);
}

} // namespace nestara
