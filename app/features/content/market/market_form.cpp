/*
 * Lays out the fields of a new listing and turns them into a draft on request. The form sends
 * nothing: its button and Enter in the single-line fields emit submitRequested, and the listener
 * then calls draft with a city id. The selected segment is read as an index into marketModes, and
 * the resulting mode also decides whether the price field shows.
 */
#include "app/features/content/market/market_form.h"

#include "app/core/utils/format.h"
#include "app/features/content/common/form_parts.h"
#include "app/features/content/market/market_labels.h"

#include "platform/widgets/button.h"
#include "platform/widgets/dropdown.h"
#include "platform/widgets/segmented_button.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

#include <algorithm>

namespace nestara {

using namespace platform::widgets;

// "۱۲۰۰" becomes "1200" and gives 1200; "12.5", "-5" and an empty text give 0, so a caller cannot
// tell bad input from a typed zero.
std::int64_t marketPriceFromText(const QString &text)
{
    const QString latin = toLatinDigits(text);
    // Only ASCII digits: toLongLong would also take signs and other scripts' digits.
    if (latin.isEmpty() || !std::all_of(latin.begin(), latin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return 0;
    bool ok = false;
    // With only digits left, this can fail only on a number too large for 64 bits, such as
    // 9223372036854775808, which also gives 0.
    const qlonglong value = latin.toLongLong(&ok);
    return ok ? value : 0;
}

MarketForm::MarketForm(QWidget *parent)
    : QWidget(parent), _modes(new SegmentedButton(this)),
      _title(namedField(QStringLiteral("عنوان (مثلاً کالسکه سالم)"), "title", this)),
      _category(keyDropdown<KeyLabel>(QStringLiteral("دسته"), marketCategories, "other", this)),
      _condition(keyDropdown<KeyLabel>(QStringLiteral("وضعیت"), marketConditions, "good", this)),
      _price(namedField(QStringLiteral("قیمت (تومان)"), "price", this)),
      _description(namedField(QStringLiteral("توضیحات"), "description", this, 1, 3)),
      _contact(namedField(QStringLiteral("راه ارتباطی"), "contact", this)),
      _submit(new Button(Button::Variant::Filled, QStringLiteral("ثبت"), this))
{
    setObjectName(QStringLiteral("market_form"));
    _modes->setObjectName(QStringLiteral("modes"));
    _modes->setAccessibleName(QStringLiteral("نوع آگهی"));
    // Segments are added in table order because mode() uses the selected index to look up the key.
    for (const KeyLabel &mode : marketModes)
        _modes->addSegment(QString::fromUtf8(mode.label));
    // Selected before the visibility handler is connected: the price field simply stays visible,
    // which suits "sell", the first mode.
    _modes->setSelectedIndex(0);
    _category->setObjectName(QStringLiteral("category"));
    _condition->setObjectName(QStringLiteral("condition"));
    _price->setInputHint(TextField::InputHint::Numeric);
    _price->setLeftToRight(true);
    _submit->setObjectName(QStringLiteral("submit"));

    auto *column = formColumn(this);
    column->addWidget(_modes, 0, Qt::AlignLeading);
    column->addSpacing(ThemeScope::of(this).spacing.l - ThemeScope::of(this).spacing.m);
    // The list's type is spelled out because the fields are pointers to different classes and no
    // common type would be deduced.
    for (QWidget *item : std::initializer_list<QWidget *>{_title, _category, _condition, _price, _description, _contact})
        column->addWidget(item);
    addSubmitButton(column, _submit);
    column->addStretch(1);

    connect(_modes, &SegmentedButton::selectionChanged, this, [this] { _price->setVisible(mode() == "sell"); });
    // The description is left out, so Enter there does not submit the form.
    for (TextField *single : {_title, _price, _contact})
        connect(single, &TextField::submitted, this, &MarketForm::submitRequested);
    connect(_submit, &QAbstractButton::clicked, this, &MarketForm::submitRequested);
}

QString MarketForm::mode() const
{
    // A negative index, meaning no selection, counts as the first mode instead of reading outside
    // the table.
    const int index = std::max(0, _modes->selectedIndex());
    return QString::fromLatin1(marketModes[std::size_t(index)].key);
}

QString MarketForm::category() const { return _category->currentData().toString(); }

QString MarketForm::condition() const { return _condition->currentData().toString(); }

std::optional<MarketItemDraft> MarketForm::draft(std::int64_t cityId) const
{
    // Length is checked after trimming: "  ab  " has 2 characters left and gives no draft.
    const QString title = _title->text().trimmed();
    if (title.size() < kMinTitleLength)
        return std::nullopt;
    // The values are matched by position and five neighbours are strings, so swapping two of them
    // would still compile.
    return MarketItemDraft{cityId,     title,  _description->text().trimmed(), category(), condition(),
                           mode(), marketPriceFromText(_price->text()), _contact->text().trimmed()};
}

} // namespace nestara
