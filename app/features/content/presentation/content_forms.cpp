/*
 * Builds the input forms for a market listing and a family story, and turns what was typed into
 * drafts. Both constructors create their fields through the same small helpers, stack them in one
 * column and route the button and the one-line fields into a submitRequested signal. The forms
 * send nothing themselves: draft() reads the widgets at the moment it is called. MarketForm
 * withholds the draft while the title is too short, whereas StoryForm hands back whatever its
 * fields hold, trimmed.
 */
#include "app/features/content/presentation/content_forms.h"

#include "app/core/utils/format.h"
#include "app/features/content/presentation/content_labels.h"

#include "platform/widgets/button.h"
#include "platform/widgets/dropdown.h"
#include "platform/widgets/segmented_button.h"
#include "platform/widgets/text.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

#include <span>

namespace nestara {

using namespace platform::widgets;

namespace {

// Shows each row's UTF-8 label and stores its key as the item's data, so reading the choice gives
// a key and never the Persian text. Callers name Row explicitly because a std::array argument does
// not let the compiler deduce a span's element type. `initial` has to be one of the table's keys.
template <typename Row>
Dropdown *keyDropdown(const QString &label, std::span<const Row> table, const char *initial, QWidget *parent)
{
    auto *dropdown = new Dropdown(label, parent);
    for (const Row &row : table)
        dropdown->addItem(QString::fromUtf8(row.label), QString::fromLatin1(row.key));
    dropdown->setCurrentData(QString::fromLatin1(initial));
    return dropdown;
}

TextField *field(const QString &label, const char *name, QWidget *parent, int minLines = 1, int maxLines = 1)
{
    auto *f = new TextField(label, minLines, maxLines, parent);
    f->setObjectName(QLatin1String(name));
    return f;
}

// The form's column: items `gap` apart, the button after a wider gap.
QVBoxLayout *formColumn(QWidget *form)
{
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ThemeScope::of(form).spacing.m);
    return column;
}

void addSubmitButton(QVBoxLayout *column, Button *button)
{
    const Spacing &spacing = ThemeScope::of(button).spacing;
    // The layout puts its own spacing of m next to this spacer, so one m is taken off to bring the
    // gap to l + xs. A change to the spacing in formColumn has to be matched here.
    column->addSpacing(spacing.l + spacing.xs - spacing.m);
    column->addWidget(button);
}

} // namespace

// Returns 0 for text that is no price, so a caller can't tell it from a typed 0. Persian "۱۲۰۰"
// becomes "1200" and gives 1200, while "-5" and "12a" fail the digit test and give 0.
std::int64_t marketPriceFromText(const QString &text)
{
    const QString latin = toLatinDigits(text);
    // Only ASCII digits: toLongLong would also take signs and other scripts' digits.
    if (latin.isEmpty() || !std::all_of(latin.begin(), latin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return 0;
    // Digits alone can still overflow: 9223372036854775808 is one more than 64 signed bits hold,
    // so ok turns false and the result is 0.
    bool ok = false;
    const qlonglong value = latin.toLongLong(&ok);
    return ok ? value : 0;
}

// ---- MarketForm ----

MarketForm::MarketForm(QWidget *parent)
    : QWidget(parent), _modes(new SegmentedButton(this)),
      _title(field(QStringLiteral("عنوان (مثلاً کالسکه سالم)"), "title", this)),
      _category(keyDropdown<KeyLabel>(QStringLiteral("دسته"), marketCategories, "other", this)),
      _condition(keyDropdown<KeyLabel>(QStringLiteral("وضعیت"), marketConditions, "good", this)),
      _price(field(QStringLiteral("قیمت (تومان)"), "price", this)),
      _description(field(QStringLiteral("توضیحات"), "description", this, 1, 3)),
      _contact(field(QStringLiteral("راه ارتباطی"), "contact", this)),
      _submit(new Button(Button::Variant::Filled, QStringLiteral("ثبت"), this))
{
    setObjectName(QStringLiteral("market_form"));
    _modes->setObjectName(QStringLiteral("modes"));
    _modes->setAccessibleName(QStringLiteral("نوع آگهی"));
    // Segments are added in table order because mode() uses the selected index to look up the key
    // in marketModes.
    for (const KeyLabel &mode : marketModes)
        _modes->addSegment(QString::fromUtf8(mode.label));
    _modes->setSelectedIndex(0);
    _category->setObjectName(QStringLiteral("category"));
    _condition->setObjectName(QStringLiteral("condition"));
    _price->setInputHint(TextField::InputHint::Numeric);
    _price->setLeftToRight(true);
    _submit->setObjectName(QStringLiteral("submit"));

    auto *column = formColumn(this);
    column->addWidget(_modes, 0, Qt::AlignLeading);
    column->addSpacing(ThemeScope::of(this).spacing.l - ThemeScope::of(this).spacing.m);
    for (QWidget *item : std::initializer_list<QWidget *>{_title, _category, _condition, _price, _description, _contact})
        column->addWidget(item);
    addSubmitButton(column, _submit);
    column->addStretch(1);

    // Connected after the initial selection, so this handler doesn't run for it. The price field
    // starts out shown, which fits only as long as "sell" is the first row of marketModes.
    connect(_modes, &SegmentedButton::selectionChanged, this, [this] { _price->setVisible(mode() == "sell"); });
    // The description is left out because it can grow to three lines; submitting it goes through
    // the button.
    for (TextField *single : {_title, _price, _contact})
        connect(single, &TextField::submitted, this, &MarketForm::submitRequested);
    connect(_submit, &QAbstractButton::clicked, this, &MarketForm::submitRequested);
}

QString MarketForm::mode() const
{
    // A negative index, meaning no segment is selected, is raised to 0 and so reads as "sell"
    // instead of indexing outside the table.
    const int index = std::max(0, _modes->selectedIndex());
    return QString::fromLatin1(marketModes[std::size_t(index)].key);
}

QString MarketForm::category() const { return _category->currentData().toString(); }

QString MarketForm::condition() const { return _condition->currentData().toString(); }

std::optional<MarketItemDraft> MarketForm::draft(std::int64_t cityId) const
{
    // Trimmed before measuring, so spaces around the title don't count towards the minimum length.
    // The size is in UTF-16 units.
    const QString title = _title->text().trimmed();
    if (title.size() < kMinTitleLength)
        return std::nullopt;
    // Filled by position: the order of the values has to follow the fields of MarketItemDraft.
    return MarketItemDraft{cityId,     title,  _description->text().trimmed(), category(), condition(),
                           mode(), marketPriceFromText(_price->text()), _contact->text().trimmed()};
}

// ---- StoryForm ----

StoryForm::StoryForm(QWidget *parent)
    : QWidget(parent), _alias(field(QStringLiteral("نام نمایشی (مثلاً خانواده الف)"), "alias", this)),
      _topic(keyDropdown<StoryTopic>(QStringLiteral("موضوع"), storyTopics, "economy", this)),
      _title(field(QStringLiteral("عنوان"), "title", this)),
      _body(field(QStringLiteral("تجربه شما"), "body", this, 6, 14)),
      _submit(new Button(Button::Variant::Filled, QStringLiteral("ارسال برای بررسی"), this))
{
    setObjectName(QStringLiteral("story_form"));
    _topic->setObjectName(QStringLiteral("topic"));
    _body->setHint(
        QStringLiteral("چطور از نظر اقتصادی مدیریت کردید؟ چطور بین کار و خانواده تعادل ایجاد کردید؟"));
    _submit->setObjectName(QStringLiteral("submit"));

    auto *column = formColumn(this);
    auto *intro = new Text(
        QStringLiteral("تجربه شما می‌تواند نگرانی یک خانواده دیگر را کم کند. نام واقعی لازم نیست."),
        &TextTheme::bodyMedium, this);
    intro->setObjectName(QStringLiteral("intro"));
    column->addWidget(intro);
    column->addSpacing(ThemeScope::of(this).spacing.l - ThemeScope::of(this).spacing.m);
    for (QWidget *item : std::initializer_list<QWidget *>{_alias, _topic, _title, _body})
        column->addWidget(item);
    addSubmitButton(column, _submit);
    column->addStretch(1);

    for (TextField *single : {_alias, _title})
        connect(single, &TextField::submitted, this, &StoryForm::submitRequested);
    connect(_submit, &QAbstractButton::clicked, this, &StoryForm::submitRequested);
}

// Blank fields come back as empty strings with no sign of an error, so a caller that needs a title
// or body has to check for it.
StoryDraft StoryForm::draft() const
{
    return StoryDraft{_alias->text().trimmed(), _topic->currentData().toString(), _title->text().trimmed(),
                      _body->text().trimmed()};
}

} // namespace nestara
