/*
 * Builds the widgets the plan page stacks: the gradient summary with its tags and counts, the
 * cards for steps, offers and articles, and the feedback question. The free functions return
 * widgets without a parent and take callbacks for clicks, so the caller decides both where a card
 * goes and where it leads. FeedbackCard only emits the answer; it changes to its thanks when its
 * owner calls showThanks, and the visibility of its two parts is its only state.
 */
#include "app/features/solver/presentation/plan_sections.h"

#include "app/core/utils/format.h"
#include "app/features/solver/presentation/filled_box.h"
#include "app/shared/widgets/decor.h"

#include "platform/widgets/button.h"
#include "platform/widgets/card.h"
#include "platform/widgets/flow_layout.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

namespace {

// A recognised barrier on the gradient: the panel's text colour at 16% behind bold text.
class BarrierTag : public QWidget {
public:
    explicit BarrierTag(const QString &title)
    {
        const Spacing &space = ThemeScope::of(this).spacing;
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(space.m, space.xs + 2, space.m, space.xs + 2);
        auto *text = new Text(title, &TextTheme::bodyMedium);
        text->setWeight(700);
        row->addWidget(text);
        setAccessibleName(title);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Read from the inherited palette at each paint, so the tag follows the text colour of the
        // panel around it. The alpha is set on a copy and the text itself stays opaque.
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.16);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// One column of icon, number and caption, each centred. An empty list is shown as a zero, not left
// out.
QWidget *counter(const QString &icon, std::size_t count, const QString &label)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("planCounter"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ThemeScope::of(box).spacing.xs);
    column->addWidget(new Icon(icon, 22), 0, Qt::AlignHCenter);
    auto *number = new Text(toPersianDigits(static_cast<std::intmax_t>(count)));
    number->setObjectName(QStringLiteral("planCounterValue"));
    number->setPixelSize(22);
    number->setWeight(800);
    number->setAlignment(Qt::AlignHCenter);
    auto *caption = new Text(label);
    caption->setPixelSize(11);
    caption->setAlignment(Qt::AlignHCenter);
    column->addWidget(number);
    column->addWidget(caption);
    // Gives the box one name made of number and caption, so assistive technology can read the two
    // together.
    box->setAccessibleName(number->text() + QLatin1Char(' ') + label);
    return box;
}

// A list row in a card, as every plan item is shown.
QWidget *rowCard(ListTile *tile)
{
    auto *card = new Card;
    // The card's padding and the layout's margins are both cleared, so the tile reaches the card's
    // edges and its clickable area fills the card.
    card->setPadding(QMargins());
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tile);
    return card;
}

} // namespace

QWidget *planSummaryPanel(const FamilyPlan &plan)
{
    auto *content = new QWidget;
    const Spacing &space = ThemeScope::of(content).spacing;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space.m);
    auto *heading = new Text(QStringLiteral("موانعی که شناسایی شد"));
    heading->setPixelSize(13);
    column->addWidget(heading);

    auto *tags = new QWidget;
    tags->setObjectName(QStringLiteral("planBarrierTags"));
    auto *flow = new FlowLayout(tags, space.s, space.s);
    flow->setContentsMargins(0, 0, 0, 0);
    // Tags sit in a flow layout, so long lists wrap onto further rows. A plan without barriers
    // leaves this area empty under its heading.
    for (const QString &title : plan.barriers())
        flow->addWidget(new BarrierTag(title));
    column->addWidget(tags);

    auto *counters = new QHBoxLayout;
    counters->setSpacing(space.s);
    // The four counters have the same stretch, so the row's spare width is shared evenly among
    // them.
    counters->addWidget(counter(QStringLiteral("volunteer_activism"), plan.benefits().size(), QStringLiteral("حمایت قابل بررسی")), 1);
    counters->addWidget(counter(QStringLiteral("place"), plan.services().size(), QStringLiteral("خدمت نزدیک شما")), 1);
    counters->addWidget(counter(QStringLiteral("local_offer"), plan.offers().size(), QStringLiteral("تخفیف قابل استفاده")), 1);
    counters->addWidget(counter(QStringLiteral("checklist"), plan.actions().size(), QStringLiteral("اقدام پیشنهادی")), 1);
    column->addLayout(counters);

    auto *panel = new GradientPanel(content, std::nullopt, QMargins(22, 22, 22, 22), 28.0);
    panel->setObjectName(QStringLiteral("planSummary"));
    return panel;
}

QWidget *stepCard(int number, const ActionStep &step, std::function<void(const QString &)> open)
{
    auto *tile = new ListTile(step.title(), step.detail(), 3);
    tile->setObjectName(QStringLiteral("planStep"));
    // A radius of 12 on a 38 by 38 box is below half the side, which is 19, so the step number
    // sits in a rounded square and not in a circle.
    auto *box = new FilledBox([](const ThemeData &t) { return t.scheme.primary; },
                              [](const ThemeData &t) { return t.scheme.onPrimary; }, 12, QMargins());
    box->setFixedSize(38, 38);
    auto *digits = new Text(toPersianDigits(number), &TextTheme::titleMedium);
    digits->setObjectName(QStringLiteral("stepNumber"));
    digits->setWeight(800);
    digits->setAlignment(Qt::AlignHCenter);
    auto *centre = new QVBoxLayout(box);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(digits, 0, Qt::AlignCenter);
    tile->setLeading(box);
    // Only a step with a target gets the arrow and reacts to clicks; any other stays a plain row
    // and its callback is dropped.
    if (const auto &target = step.target()) {
        tile->setTrailing(new Icon(QStringLiteral("chevron_left"), 24));
        tile->setClickable(true);
        // The handler holds its own target and callback, since the step passed in need not outlive
        // this call. With the tile as context, the connection ends when the tile is destroyed.
        QObject::connect(tile, &QAbstractButton::clicked, tile, [open = std::move(open), target = *target] { open(target); });
    }
    return rowCard(tile);
}

QWidget *offerCard(const ClubOffer &offer)
{
    auto *tile = new ListTile(offer.title(), offer.partner(), 2);
    tile->setObjectName(QStringLiteral("planOffer"));
    // Radius 20 is half of the fixed size of 40, which makes this box a circle. Change one and the
    // other has to follow.
    auto *circle = new FilledBox([](const ThemeData &t) { return t.scheme.secondaryContainer; },
                                 [](const ThemeData &t) { return t.scheme.onSecondaryContainer; }, 20, QMargins());
    circle->setFixedSize(40, 40);
    // The sign comes first in the string: a discount of 20 is written as ٪۲۰.
    auto *percent = new Text(QStringLiteral("٪") + toPersianDigits(offer.discountPercent()), &TextTheme::labelLarge);
    percent->setObjectName(QStringLiteral("offerPercent"));
    percent->setWeight(700);
    percent->setAlignment(Qt::AlignHCenter);
    auto *centre = new QVBoxLayout(circle);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(percent, 0, Qt::AlignCenter);
    tile->setLeading(circle);
    return rowCard(tile);
}

// Unlike a step, an article row is clickable in every case and shows no arrow; what the click
// opens is left to the callback.
QWidget *articleCard(const Article &article, std::function<void()> open)
{
    auto *tile = new ListTile(article.title(), article.summary(), 3);
    tile->setObjectName(QStringLiteral("planArticle"));
    tile->setClickable(true);
    QObject::connect(tile, &QAbstractButton::clicked, tile, std::move(open));
    return rowCard(tile);
}

FeedbackCard::FeedbackCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("feedbackCard"));
    const Spacing &space = ThemeScope::of(this).spacing;
    // Without a radius the box takes the theme's. The padding is set as the box's own contents
    // margins, which its layout respects.
    auto *box = new FilledBox([](const ThemeData &t) { return t.scheme.secondaryContainer; },
                              [](const ThemeData &t) { return t.scheme.onSecondaryContainer; },
                              std::nullopt, QMargins(space.l, space.l, space.l, space.l));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    auto *column = new QVBoxLayout(box);
    // Zero here, because the box already insets its content; margins on the layout would be added
    // to that padding.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(space.m);

    // Question and buttons share one widget, so a single hide() in showThanks removes them
    // together.
    _question = new QWidget;
    auto *questionColumn = new QVBoxLayout(_question);
    questionColumn->setContentsMargins(0, 0, 0, 0);
    questionColumn->setSpacing(space.m);
    questionColumn->addWidget(new Text(QStringLiteral("این برنامه کمکتان کرد؟"), &TextTheme::titleSmall));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(space.s);
    _found = new Button(Button::Variant::Outlined, QStringLiteral("خدمت مناسب پیدا کردم"));
    _found->setObjectName(QStringLiteral("foundServiceButton"));
    _received = new Button(Button::Variant::Outlined, QStringLiteral("خدمت را دریافت کردم"));
    _received->setObjectName(QStringLiteral("receivedServiceButton"));
    buttons->addWidget(_found);
    buttons->addWidget(_received);
    // Takes up the spare width, so the buttons keep their natural size at the start of the row.
    buttons->addStretch(1);
    questionColumn->addLayout(buttons);
    column->addWidget(_question);

    _thanks = new Text(QStringLiteral("ممنون! بازخورد شما به بهتر شدن پیشنهادها برای خانواده‌های دیگر کمک می‌کند."));
    _thanks->setObjectName(QStringLiteral("feedbackThanks"));
    // Hidden explicitly, which is the flag isThanked reads.
    _thanks->hide();
    column->addWidget(_thanks);

    // A press changes nothing in the card: the buttons stay enabled, so the signal can be emitted
    // again until showThanks hides them. A receiver has to cope with repeated answers.
    connect(_found, &QAbstractButton::clicked, this, [this] { emit answered(FeedbackStatus::FoundService); });
    connect(_received, &QAbstractButton::clicked, this, [this] { emit answered(FeedbackStatus::ReceivedService); });
}

// Any status other than FoundService gives the second button.
Button *FeedbackCard::button(FeedbackStatus status) const
{
    return status == FeedbackStatus::FoundService ? _found : _received;
}

// Swaps the question for the thanks. Calling it again changes nothing, and the card has no way
// back to the question.
void FeedbackCard::showThanks()
{
    _question->hide();
    _thanks->show();
}

// Tests isHidden and not isVisible, because a widget is not visible while its parents aren't
// shown. This way the answer is right even before the card appears on screen.
bool FeedbackCard::isThanked() const { return !_thanks->isHidden(); }

} // namespace nestara
