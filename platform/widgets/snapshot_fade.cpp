#include "platform/widgets/snapshot_fade.h"

#include "platform/widgets/animations.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace platform::widgets {

namespace {

// Draws `target` as shown into `picture`, reusing its memory when the size still fits.
void drawInto(QPixmap &picture, QWidget *target)
{
    const qreal ratio = target->devicePixelRatioF();
    const QSize size = target->size() * ratio;
    if (picture.size() != size)
        picture = QPixmap(size);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    target->render(&picture, QPoint(), QRegion(target->rect()),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
}

} // namespace

SnapshotFade *SnapshotFade::start(QWidget *target, std::chrono::milliseconds duration)
{
    // With animations off the change simply shows: no snapshot is taken.
    if (!target->isVisible() || !Animations::enabled())
        return nullptr;
    auto *fade = target->findChild<SnapshotFade *>(QString(), Qt::FindDirectChildrenOnly);
    if (!fade)
        fade = new SnapshotFade(target);
    fade->takeSnapshot();
    fade->restart(duration);
    return fade;
}

SnapshotFade::SnapshotFade(QWidget *target) : QWidget(target), _animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("platform_snapshot_fade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    target->installEventFilter(this);

    _animation->setStartValue(1.0);
    _animation->setEndValue(0.0);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _opacity = value.toReal();
        update();
    });
    connect(_animation, &QVariantAnimation::finished, this, [this] {
        hide();
        _spare = QPixmap(); // only overlapping fades need two pictures
    });
}

void SnapshotFade::takeSnapshot()
{
    // A fade still running is part of what is shown, so the target is drawn with it into the
    // spare picture, which then takes the shown one's place.
    if (isVisible()) {
        drawInto(_spare, parentWidget());
        std::swap(_shown, _spare);
    } else {
        drawInto(_shown, parentWidget());
    }
}

void SnapshotFade::restart(std::chrono::milliseconds duration)
{
    _animation->stop();
    _opacity = 1;
    setGeometry(parentWidget()->rect());
    raise();
    show();
    update();
    _animation->setDuration(int(duration.count()));
    Animations::start(*_animation);
}

void SnapshotFade::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(_opacity);
    painter.drawPixmap(rect(), _shown);
}

bool SnapshotFade::eventFilter(QObject *watched, QEvent *event)
{
    // Children added during the fade would otherwise cover the overlay.
    if (watched == parent() && event->type() == QEvent::ChildAdded && isVisible())
        raise();
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace platform::widgets
