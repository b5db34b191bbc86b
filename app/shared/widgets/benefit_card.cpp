/*
 * Builds the expandable card of one benefit. The constructor composes the subtitle from kind and
 * organisation, and benefitBody prepares the part that unfolds, with its optional sections. The
 * column has no spacing of its own: each optional section adds its gap itself, so a missing one
 * leaves no hole.
 */
#include "app/shared/widgets/benefit_card.h"

#include "app/core/theme/app_theme.h"
#include "app/core/utils/format.h"

#include "platform/widgets/chip.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

namespace {

// A chip that only shows a value: not a button, not in the tab order.
class ValueChip : public Chip {
public:
    explicit ValueChip(const QString &text) : Chip(text, false, nullptr)
    {
        setCheckable(false);
        setFocusPolicy(Qt::NoFocus);
        // Clicks pass through the chip to the widget beneath it, so the chip does not block a
        // press there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setCursor(Qt::ArrowCursor);
    }
    // Assistive technology gets plain text without actions, matching the input switched off in the
    // constructor.
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QStringList accessibleActions() const override { return {}; }
};

QWidget *benefitBody(const Benefit &benefit)
{
    auto *body = new QWidget;
    const Spacing space = ThemeScope::of(body).spacing;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *description = new Text(benefit.description(), &TextTheme::bodyMedium);
    description->setObjectName(QStringLiteral("benefitDescription"));
    column->addWidget(description);

    // The outer test avoids an empty row and its gap. A monthly value of 0 with a one-time value
    // of 5000000 gives one chip; two zeros give no row at all.
    if (benefit.monthlyValue() > 0 || benefit.oneTimeValue() > 0) {
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("benefitValues"));
        auto *flow = new FlowLayout(chips, space.s, space.s);
        flow->setContentsMargins(0, 0, 0, 0);
        if (benefit.monthlyValue() > 0)
            flow->addWidget(new ValueChip(QStringLiteral("ماهانه حدود ") + toman(benefit.monthlyValue())));
        if (benefit.oneTimeValue() > 0)
            flow->addWidget(new ValueChip(QStringLiteral("یکباره حدود ") + toman(benefit.oneTimeValue())));
        column->addSpacing(space.s);
        column->addWidget(chips);
    }
    // The heading depends on the text, so it never stands alone.
    if (!benefit.howToApply().isEmpty()) {
        auto *heading = new Text(QStringLiteral("نحوه درخواست"), &TextTheme::titleSmall);
        heading->setObjectName(QStringLiteral("howToApplyHeading"));
        auto *howTo = new Text(benefit.howToApply(), &TextTheme::bodyMedium);
        howTo->setObjectName(QStringLiteral("howToApply"));
        column->addSpacing(space.s);
        column->addWidget(heading);
        column->addWidget(howTo);
    }
    return body;
}

} // namespace

QString benefitKindLabel(const QString &kind) { return labelOf(benefitKinds, kind); }

// The body is built while the base class is being initialised, before the card exists, so
// benefitBody is a free function and cannot use the card as parent. Kind "loan" gives a subtitle
// of "وام", a middle dot and the organisation.
BenefitCard::BenefitCard(const Benefit &benefit, QWidget *parent)
    : ExpandableCard(QStringLiteral("volunteer_activism"), categoryColors::coral, benefit.title(),
                     benefitKindLabel(benefit.kind()) + QStringLiteral(" · ") + benefit.organization(),
                     benefitBody(benefit), QMargins(16, 0, 16, 16), parent)
{
    setObjectName(QStringLiteral("benefitCard"));
}

} // namespace nestara
