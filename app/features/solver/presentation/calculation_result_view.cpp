/*
 * Lays out one calculation result as a column of widgets, from the net monthly cost down to the
 * closing note. The view's constructor reads the result once and keeps no copy, so a new result
 * needs a new view; CalculatorPage builds one after each calculation and hands it to the form.
 * Helper functions make the rows and the summary card, and the card gets a coverage bar only when
 * coverage() yields a fraction. The bar paints itself from a fraction fixed at construction.
 */
#include "app/features/solver/presentation/calculation_result_view.h"

#include "app/core/utils/format.h"
#include "app/features/solver/presentation/filled_box.h"
#include "app/shared/widgets/benefit_card.h"
#include "app/shared/widgets/decor.h"

#include "platform/widgets/icon.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace nestara {

using namespace platform::widgets;

namespace {

// A title at the start and an amount at the end.
QWidget *amountRow(const QString &title, double amount)
{
    // Created without a parent: the row belongs to nobody until the caller adds it to a layout,
    // which then gives it one.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("amountRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeScope::of(row).spacing.m);
    // The stretch of 1 gives the title all spare width and so pushes the amount to the far edge.
    layout->addWidget(new Text(title), 1);
    auto *value = new Text(toman(amount), &TextTheme::titleSmall);
    value->setAlignment(Qt::AlignTrailing);
    layout->addWidget(value);
    // Built from the label's own text, so the spoken amount matches the one on screen.
    row->setAccessibleName(title + QLatin1Char(' ') + value->text());
    return row;
}

QWidget *tipRow(const QString &tip)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("tipRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ThemeScope::of(row).spacing.s);
    auto *tick = new Icon(QStringLiteral("check_circle"), 20);
    tick->setColor([](const ThemeData &t) { return t.scheme.primary; });
    // Top alignment keeps the tick beside the first line when a tip runs over several.
    layout->addWidget(tick, 0, Qt::AlignTop);
    layout->addWidget(new Text(tip), 1);
    return row;
}

QWidget *summaryCard(const CalculationResult &result)
{
    auto *card = new FilledBox([](const ThemeData &t) { return t.scheme.primaryContainer; },
                               [](const ThemeData &t) { return t.scheme.onPrimaryContainer; }, std::nullopt,
                               QMargins(16, 16, 16, 16));
    // CalculatorPage::revealResult finds the card by this name; under another name it would return
    // early and the page would not scroll to the result.
    card->setObjectName(QStringLiteral("resultSummary"));
    const Spacing &space = ThemeScope::of(card).spacing;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space.s);
    column->addWidget(new Text(QStringLiteral("هزینه واقعی ماهانه با احتساب حمایت‌ها")));
    auto *net = new Text(toman(result.netMonthlyCost()), &TextTheme::headlineSmall);
    net->setObjectName(QStringLiteral("netMonthlyCost"));
    column->addWidget(net);
    auto *share = new Text(QStringLiteral("حدود ") + toPersianDigits(result.shareOfIncomePercent()) + QStringLiteral("٪ درآمد خانوار"));
    share->setObjectName(QStringLiteral("shareOfIncome"));
    column->addWidget(share);
    // With no meaningful share the bar is left out, while the texts around it still appear.
    if (const auto covered = CalculationResultView::coverage(result))
        column->addWidget(new CoverageBar(*covered));
    // These are the plain amounts, not the clamped share: support of 12 million against a gross of
    // 10 million fills the bar exactly, yet the text still says 12 of 10.
    auto *support = new Text(toman(result.supportMonthlyValue()) + QStringLiteral(" از ") + toman(result.grossMonthlyCost())
                                 + QStringLiteral(" با حمایت‌ها پوشش داده می‌شود"),
                             &TextTheme::bodySmall);
    support->setObjectName(QStringLiteral("supportShare"));
    column->addWidget(support);
    return card;
}

} // namespace

CoverageBar::CoverageBar(qreal fraction, QWidget *parent) : QWidget(parent), _fraction(std::clamp<qreal>(fraction, 0, 1))
{
    setObjectName(QStringLiteral("coverageBar"));
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Rounded to the nearest whole percent: 0.456 is announced as 46. Setting it once is enough
    // because the fraction has no setter.
    setAccessibleName(QStringLiteral("پوشش حمایت‌ها ٪") + toPersianDigits(static_cast<std::intmax_t>(std::lround(_fraction * 100))));
}

QSize CoverageBar::sizeHint() const { return {120, 8}; }

void CoverageBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const ThemeData &theme = ThemeScope::of(this);
    QColor track = theme.scheme.primary;
    track.setAlphaF(0.2);
    painter.setBrush(track);
    // A radius of 4 is half the fixed height of 8, which gives fully round ends. The pale track
    // goes down first and the filled part is painted over it.
    painter.drawRoundedRect(QRectF(rect()), 4, 4);
    // The filled part grows from the start edge: the right in a right-to-left layout.
    const qreal filled = width() * _fraction;
    // For a width of 200 and a fraction of 0.25 the filled part is 50 wide: it spans 150 to 200 in
    // a right-to-left layout and 0 to 50 otherwise.
    const QRectF part = layoutDirection() == Qt::RightToLeft ? QRectF(width() - filled, 0, filled, height())
                                                             : QRectF(0, 0, filled, height());
    painter.setBrush(theme.scheme.primary);
    painter.drawRoundedRect(part, 4, 4);
}

std::optional<qreal> CalculationResultView::coverage(const CalculationResult &result)
{
    // Keeps a zero or negative gross out of the division below.
    if (result.grossMonthlyCost() < 1)
        return std::nullopt;
    // Converting both amounts first makes this a fractional division: 3 million over 12 million
    // gives 0.25. Support above gross ends at 1, negative support at 0.
    return std::clamp(double(result.supportMonthlyValue()) / double(result.grossMonthlyCost()), 0.0, 1.0);
}

CalculationResultView::CalculationResultView(const CalculationResult &result, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("calculationResult"));
    const Spacing &space = ThemeScope::of(this).spacing;
    auto *column = new QVBoxLayout(this);
    // Only the top has a margin, which sets the result apart from the button above it in the form.
    column->setContentsMargins(0, space.xl, 0, 0);
    column->setSpacing(space.s);
    column->addWidget(summaryCard(result));

    column->addWidget(new SectionTitle(QStringLiteral("جزئیات هزینه ماهانه")));
    for (const CostLine &line : result.lines())
        column->addWidget(amountRow(line.title(), line.monthly()));
    column->addWidget(amountRow(QStringLiteral("هزینه‌های یکباره (وسایل و ...)"), result.oneTimeCosts()));
    column->addWidget(amountRow(QStringLiteral("حمایت‌های یکباره"), result.oneTimeSupport()));

    column->addWidget(new SectionTitle(QStringLiteral("پیشنهادها"), QStringLiteral("lightbulb")));
    for (const QString &tip : result.tips())
        column->addWidget(tipRow(tip));

    // The heading depends on there being benefits, unlike the headings for costs and tips, which
    // appear even over an empty list.
    if (!result.benefits().empty()) {
        column->addWidget(new SectionTitle(QStringLiteral("حمایت‌هایی که به شما تعلق می‌گیرد"), QStringLiteral("volunteer_activism")));
        for (const Benefit &benefit : result.benefits())
            column->addWidget(new BenefitCard(benefit));
    }
    column->addWidget(new Text(QStringLiteral("اعداد تخمینی و بر پایه میانگین‌ها هستند."), &TextTheme::bodySmall));
}

} // namespace nestara
