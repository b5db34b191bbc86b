/*
 * Keeps one integer within a lower bound and an optional upper bound and shows it in Persian
 * digits between two buttons. The buttons and outside callers both go through setValue, which
 * clamps first, drops a value that changes nothing, and only then refreshes the text and emits the
 * signal. The constructor clamps its starting value itself, so building a row emits no signal.
 */
#include "app/features/solver/presentation/counter_row.h"

#include "app/core/utils/format.h"

#include "platform/widgets/button.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>

#include <algorithm>

namespace nestara {

using namespace platform::widgets;

CounterRow::CounterRow(const QString &label, int value, int minimum, std::optional<int> maximum, QWidget *parent)
    : QWidget(parent), _label(label), _value(0), _minimum(minimum), _maximum(maximum),
      _shown(new Text({}, &TextTheme::titleMedium)),
      _minus(new IconButton(QStringLiteral("remove_circle_outline"), QStringLiteral("کم کردن ") + label)),
      _plus(new IconButton(QStringLiteral("add_circle_outline"), QStringLiteral("افزودن ") + label))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ThemeScope::of(this).spacing.xs);
    row->addWidget(new Text(label, &TextTheme::bodyLarge), 1, Qt::AlignVCenter);
    row->addWidget(_minus);
    _shown->setObjectName(QStringLiteral("counterValue"));
    _shown->setAlignment(Qt::AlignCenter);
    _shown->setMinimumWidth(28);
    row->addWidget(_shown, 0, Qt::AlignVCenter);
    row->addWidget(_plus);
    _minus->setObjectName(QStringLiteral("counterMinus"));
    _plus->setObjectName(QStringLiteral("counterPlus"));
    // The buttons don't check the bounds themselves: with a maximum of 5, pressing plus at 5 asks
    // for 6, which is clamped back to 5 and dropped as unchanged.
    connect(_minus, &QAbstractButton::clicked, this, [this] { setValue(_value - 1); });
    connect(_plus, &QAbstractButton::clicked, this, [this] { setValue(_value + 1); });
    _value = clamped(value);
    _shown->setText(toPersianDigits(_value));
    _minus->setEnabled(_value > _minimum);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CounterRow::setValue(int value)
{
    value = clamped(value);
    if (value == _value)
        return;
    _value = value;
    _shown->setText(toPersianDigits(_value));
    _minus->setEnabled(_value > _minimum);
    emit valueChanged(_value);
}

int CounterRow::clamped(int value) const
{
    // The upper bound is applied last, so a minimum above the maximum would give way to the
    // maximum.
    value = std::max(value, _minimum);
    return _maximum ? std::min(value, *_maximum) : value;
}

} // namespace nestara
