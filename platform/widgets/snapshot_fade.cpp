#include "platform/widgets/snapshot_fade.h"

#include "platform/widgets/animations.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace platform::widgets {

SnapshotFade *SnapshotFade::start(QWidget *target, std::chrono::milliseconds duration)
{
    // With animations off the change simply shows: no snapshot is taken.
    if (!target->isVisible() || !Animations::enabled())
        return nullptr;
    // The grab includes a fade still running, so a quick second change continues from what is shown.
    QPixmap snapshot = target->grab();
    for (SnapshotFade *running : target->findChildren<SnapshotFade *>(QString(), Qt::FindDirectChildrenOnly))
        delete running;
    return new SnapshotFade(target, std::move(snapshot), duration);
}

SnapshotFade::SnapshotFade(QWidget *target, QPixmap snapshot, std::chrono::milliseconds duration)
    : QWidget(target), _snapshot(std::move(snapshot)), _animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("platform_snapshot_fade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(target->rect());
    target->installEventFilter(this);
    raise();
    show();

    _animation->setStartValue(1.0);
    _animation->setEndValue(0.0);
    _animation->setDuration(int(duration.count()));
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _opacity = value.toReal();
        update();
    });
    connect(_animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
    Animations::start(*_animation);
}

void SnapshotFade::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(_opacity);
    painter.drawPixmap(rect(), _snapshot);
}

bool SnapshotFade::eventFilter(QObject *watched, QEvent *event)
{
    // Children added during the fade would otherwise cover the overlay.
    if (watched == parent() && event->type() == QEvent::ChildAdded)
        raise();
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace platform::widgets
