/*
 * Shows a family's position among six ordered stages as a card with a label and a strip of six
 * segments. The stage key is looked up in the journeyStages table, and its index decides both the
 * label and how many segments are lit. The constructor sets the strip at once, while setStage
 * fades the segments that change. Each segment animates its own _amount between 0 and 1 and mixes
 * its colour from it on every paint. A tap reports the stage key held at that moment.
 */
#include "app/features/home/presentation/journey_progress.h"

#include "app/shared/widgets/decor.h"

#include "platform/widgets/icon.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace nestara {

using platform::widgets::Text;
using platform::widgets::TextTheme;
using platform::widgets::ThemeData;
using platform::widgets::ThemeScope;

const std::array<JourneyMilestone, 6> &journeyStages()
{
    // The order is the progress order, since the index sets the number of lit segments. The
    // strip's array, the loops up to 6 and the clamp to 5 rely on there being six entries, so a
    // change in length has to reach them too.
    static const std::array<JourneyMilestone, 6> stages{{
        {QStringLiteral("decision"), QStringLiteral("تصمیم و گفت‌وگو")},
        {QStringLiteral("preparation"), QStringLiteral("آمادگی خانواده")},
        {QStringLiteral("pregnancy"), QStringLiteral("دوران انتظار")},
        {QStringLiteral("birth"), QStringLiteral("تولد")},
        {QStringLiteral("infant"), QStringLiteral("مراقبت از نوزاد")},
        {QStringLiteral("growth"), QStringLiteral("رشد کودک")},
    }};
    return stages;
}

int journeyStageIndex(const QString &key)
{
    // An exact, case-sensitive search from the front: "birth" gives 3, and a key that isn't in the
    // table gives -1.
    const auto &stages = journeyStages();
    for (std::size_t i = 0; i < stages.size(); ++i)
        if (stages[i].key == key)
            return int(i);
    return -1;
}

ProgressSegment::ProgressSegment(QWidget *parent) : QWidget(parent), _animation(new QVariantAnimation(this))
{
    setFixedHeight(8);
    _animation->setDuration(500);
    // Each animation step stores the new amount and schedules a repaint; the colour itself is
    // worked out in color().
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _amount = value.toReal();
        update();
    });
}

void ProgressSegment::setLit(bool lit, bool animate)
{
    // Skips the work only when the segment has settled at the requested end. A call during a fade
    // carries on, even when the target is the same.
    if (lit == _lit && _animation->state() != QAbstractAnimation::Running && _amount == (lit ? 1.0 : 0.0))
        return;
    _lit = lit;
    // Stopped first, so a running fade can't overwrite an amount that is set directly below.
    _animation->stop();
    if (!animate) {
        _amount = lit ? 1 : 0;
        update();
        return;
    }
    // Starts from the present amount instead of the opposite end, so reversing a fade doesn't
    // jump: one turned back at 0.4 runs from 0.4 to 0.
    _animation->setStartValue(_amount);
    _animation->setEndValue(lit ? 1.0 : 0.0);
    _animation->start();
}

QColor ProgressSegment::color() const
{
    const auto &scheme = ThemeScope::of(this).scheme;
    const QColor off = scheme.outlineVariant;
    const QColor on = scheme.primary;
    // Linear mix per channel: with off at 0.8, on at 0.4 and an amount of 0.25, the result is 0.8
    // - 0.4 * 0.25 = 0.7. The scheme is read on each call, so a repaint picks up a new theme.
    auto mix = [&](float a, float b) { return a + (b - a) * float(_amount); };
    return QColor::fromRgbF(mix(off.redF(), on.redF()), mix(off.greenF(), on.greenF()), mix(off.blueF(), on.blueF()),
                            mix(off.alphaF(), on.alphaF()));
}

void ProgressSegment::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color());
    // The radius is half the fixed height of 8, which gives the segment fully round ends.
    painter.drawRoundedRect(rect(), 4, 4);
}

JourneyProgress::JourneyProgress(const QString &stage, std::function<void(const QString &)> onOpen, QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(new IconBadge(QStringLiteral("route"), categoryColors::violet, 40, false));
    row->addSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *caption = new Text(QStringLiteral("مسیر خانواده شما"), &TextTheme::bodySmall);
    _label = new Text({}, &TextTheme::titleMedium);
    titles->addWidget(caption);
    titles->addWidget(_label);
    row->addLayout(titles, 1);
    row->addWidget(new platform::widgets::Icon(QStringLiteral("chevron_left"), 24));
    column->addLayout(row);
    column->addSpacing(14);

    auto *strip = new QHBoxLayout;
    strip->setSpacing(4);
    // Iterates by reference to fill _segments itself; the pointers must be set before the loop
    // below lights them. Equal stretch keeps the segments equally wide.
    for (auto &segment : _segments) {
        segment = new ProgressSegment;
        strip->addWidget(segment, 1);
    }
    column->addLayout(strip);

    // Reads _stage when tapped, not when built, so after setStage the card reports the new stage.
    auto *card = new TapCard(content, [this, onOpen = std::move(onOpen)] { onOpen(_stage); }, QMargins(16, 16, 16, 16));
    card->setObjectName(QStringLiteral("journeyCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);

    // Must come before label() and litSegments(), as both work from _stage.
    _stage = stage;
    _label->setText(label());
    const int lit = litSegments();
    for (int j = 0; j < 6; ++j)
        _segments[std::size_t(j)]->setLit(j < lit, false);
    card->setAccessibleName(QStringLiteral("مسیر خانواده شما: ") + label());
}

void JourneyProgress::setStage(const QString &stage)
{
    if (stage == _stage)
        return;
    _stage = stage;
    _label->setText(label());
    const int lit = litSegments();
    // Segments already in the right state return early from setLit. Going from index 1 to 3, only
    // the third and fourth segments fade in.
    for (int j = 0; j < 6; ++j)
        _segments[std::size_t(j)]->setLit(j < lit, true);
    // The card isn't kept as a member, so it is found by type; its accessible name has to follow
    // the visible label.
    if (auto *card = findChild<TapCard *>())
        card->setAccessibleName(QStringLiteral("مسیر خانواده شما: ") + label());
}

QString JourneyProgress::label() const
{
    // An unknown key is shown as its own label instead of leaving the line blank.
    const int i = journeyStageIndex(_stage);
    return i >= 0 ? journeyStages()[std::size_t(i)].label : _stage;
}

// Index 3 lights 4 segments and index 5 lights all 6. An unknown key gives -1, which is clamped to
// 0 and lights one.
int JourneyProgress::litSegments() const { return std::clamp(journeyStageIndex(_stage), 0, 5) + 1; }

} // namespace nestara
