#include "platform/widgets/snapshot_fade.h"

#include "platform/widgets/animations.h"
#include "platform/widgets/window_companion.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <iterator>
#include <vector>

namespace platform::widgets {

// The pictures a window keeps for the fades inside it. A fade borrows one of its size for its
// snapshot and gives it back when it ends; the two given back last are kept.
class SnapshotFade::Pictures : public QObject {
public:
    explicit Pictures(QObject *window) : QObject(window) {}

    bool has(QSize size) const { return lastOf(_kept, size) != _kept.rend(); }

    QPixmap take(QSize size)
    {
        const auto fits = lastOf(_kept, size);
        if (fits == _kept.rend())
            return QPixmap(size);
        QPixmap picture = std::move(*fits);
        _kept.erase(std::next(fits).base());
        return picture;
    }

    void giveBack(QPixmap &picture)
    {
        // Two cover a fade started while another runs, or two stacks of different sizes; more
        // would only hold memory.
        constexpr std::size_t kKept = 2;
        if (!picture.isNull()) {
            _kept.push_back(std::move(picture));
            if (_kept.size() > kKept)
                _kept.erase(_kept.begin());
        }
        picture = QPixmap();
    }

private:
    // The picture of `size` given back last, in `kept` (const or not).
    template <typename Kept>
    static auto lastOf(Kept &kept, QSize size) -> decltype(kept.rbegin())
    {
        return std::find_if(kept.rbegin(), kept.rend(), [size](const QPixmap &picture) { return picture.size() == size; });
    }

    std::vector<QPixmap> _kept;
};

namespace {

// The size in device pixels of a picture of `target`.
QSize pictureSize(const QWidget *target) { return target->size() * target->devicePixelRatioF(); }

// The frame `window` shows, as its backing store holds it after drawing it, read in place. Null
// while there is none of the window's present size (not on screen, or resized and not yet drawn
// again) or the platform draws elsewhere than into an image.
QImage shownFrame(const QWidget *window)
{
    QBackingStore *store = window->backingStore();
    const QWindow *handle = window->windowHandle();
    if (!store || !handle || !handle->isExposed() || store->size() != window->size())
        return {};
    const QPaintDevice *device = store->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return {};
    const auto *frame = static_cast<const QImage *>(device);
    if (frame->size() != pictureSize(window))
        return {};
    return QImage(frame->constBits(), frame->width(), frame->height(), frame->bytesPerLine(), frame->format());
}

} // namespace

void SnapshotFade::prepare(QWidget *target)
{
    const QSize size = pictureSize(target);
    const QPointer<Pictures> pictures = &windowCompanion<Pictures>(target->window());
    if (size.isEmpty() || pictures->has(size))
        return;
    QThreadPool::globalInstance()->start([pictures, size] {
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent); // the first touch of its memory, here rather than in a fade
        QCoreApplication *application = QCoreApplication::instance();
        if (!application)
            return; // the application is ending
        QMetaObject::invokeMethod(
            application,
            [pictures, picture = std::move(picture)]() mutable {
                if (pictures) {
                    QPixmap kept = QPixmap::fromImage(std::move(picture));
                    pictures->giveBack(kept);
                }
            },
            Qt::QueuedConnection);
    });
}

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
        givePicturesBack();
    });
}

void SnapshotFade::takeSnapshot()
{
    // A fade still running is part of what is shown, so it is in the new snapshot; a target drawn
    // again draws the overlay's picture too, so the snapshot goes into the spare picture, which
    // then takes the shown one's place.
    if (isVisible()) {
        drawInto(_spare);
        std::swap(_shown, _spare);
    } else {
        drawInto(_shown);
    }
}

// Draws the target as shown into `picture`, borrowed from the window unless it has the size.
void SnapshotFade::drawInto(QPixmap &picture)
{
    QWidget *target = parentWidget();
    const QSize size = pictureSize(target);
    if (picture.size() != size) {
        Pictures &pictures = windowCompanion<Pictures>(target->window());
        pictures.giveBack(picture);
        picture = pictures.take(size);
    }
    // What the family sees is copied from the window's frame, far cheaper than drawing the
    // target again; a target not drawn there yet is drawn.
    const qreal ratio = target->devicePixelRatioF();
    const QImage frame = shownFrame(target->window());
    const QRect area(target->mapTo(target->window(), QPoint()) * ratio, size);
    if (frame.rect().contains(area)) {
        picture.setDevicePixelRatio(1);
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(), frame, area);
        painter.end();
        picture.setDevicePixelRatio(ratio);
        return;
    }
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    target->render(&picture, QPoint(), QRegion(target->rect()),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
}

void SnapshotFade::givePicturesBack()
{
    if (QWidget *target = parentWidget()) {
        Pictures &pictures = windowCompanion<Pictures>(target->window());
        pictures.giveBack(_shown);
        pictures.giveBack(_spare);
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
