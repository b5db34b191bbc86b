/*
 * Paints a message bar and runs the queue that shows such bars one after another. A message passed
 * to show() waits until no bar is current; showNext() then creates its bar, slides it up and
 * starts the timer. The timeout slides it back down, and the end of that slide deletes the bar and
 * calls showNext() again, while hideCurrent() skips the slide. A set _current means the place is
 * taken, so it must be cleared before the next message can appear.
 */
#include "platform/widgets/snack_bar.h"

#include "platform/widgets/animations.h"
#include "platform/widgets/paint.h"
#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace platform::widgets {

namespace {
constexpr int kMaxWidth = 560;
constexpr int kMargin = 16;
constexpr qreal kPadX = 16, kPadY = 14;

QFont messageFont(const ThemeData &t) { return fontFor(t, t.text.bodyMedium.size, 500); }
QFont actionFont(const ThemeData &t) { return fontFor(t, t.text.labelLarge.size, 700); }

// Counts the lines the text breaks into. Each line needs its width before the next is created, as
// that decides where the next one starts.
qreal wrappedHeight(const QString &text, const QFont &font, qreal width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    qreal h = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        h += QFontMetricsF(font).lineSpacing();
    }
    layout.endLayout();
    return h;
}
} // namespace

SnackBar::SnackBar(const QString &message, const QString &actionText, QWidget *parent)
    : QWidget(parent), _message(message), _action(actionText)
{
    registerAccessibility();
    setObjectName(QStringLiteral("snack_bar"));
}

QRectF SnackBar::actionRect() const
{
    if (_action.isEmpty())
        return {};
    const qreal w = QFontMetricsF(actionFont(_theme.of(this))).horizontalAdvance(_action) + 24;
    return endAligned(QRectF(rect()).adjusted(8, 0, -8, 0), w, isRtl(this));
}

int SnackBar::heightForWidth(int width) const
{
    const ThemeData &t = _theme.of(this);
    // The 32 is the 24 that actionRect() adds plus the 8 px gap paintEvent() leaves, so measuring
    // and painting wrap alike. With a 60 px action in a 560 px bar, both give the message 436 px.
    // Change these numbers together.
    const qreal action = _action.isEmpty() ? 0 : QFontMetricsF(actionFont(t)).horizontalAdvance(_action) + 32;
    return int(std::ceil(std::max(48.0, wrappedHeight(_message, messageFont(t), width - 2 * kPadX - action) + 2 * kPadY)));
}

QSize SnackBar::sizeHint() const { return {kMaxWidth, heightForWidth(kMaxWidth)}; }

void SnackBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &t = _theme.of(this);
    painter.fillPath(roundedRect(rect(), t.snackRadius), t.snackBackground);
    const QRectF action = actionRect();
    QRectF text = QRectF(rect()).adjusted(kPadX, kPadY, -kPadX, -kPadY);
    if (!action.isNull())
        text = startAligned(text, text.width() - action.width() - 8, isRtl(this));
    painter.setFont(messageFont(t));
    painter.setPen(t.snackText);
    QTextOption option(Qt::AlignVCenter | startAlignment(isRtl(this)));
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::WordWrap);
    painter.drawText(text, _message, option);
    if (!action.isNull()) {
        painter.setFont(actionFont(t));
        painter.setPen(t.scheme.inversePrimary);
        painter.drawText(action, Qt::AlignCenter, _action);
    }
}

void SnackBar::mouseReleaseEvent(QMouseEvent *event)
{
    // Without an action the rectangle is null and contains no point, so nothing is emitted.
    if (actionRect().contains(event->position()))
        emit actionTriggered();
}

// ---- SnackBarHost ----

SnackBarHost *SnackBarHost::of(QWidget *widget) { return attach(widget->window()); }

SnackBarHost *SnackBarHost::attach(QWidget *container)
{
    // Only direct children count, so a host attached to a nested container is not taken for this
    // one's. The new host is a child of the container and is destroyed with it.
    if (auto *host = container->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    return new SnackBarHost(container);
}

SnackBarHost::SnackBarHost(QWidget *container) : QObject(container), _container(container)
{
    setObjectName(QStringLiteral("snack_bar_host"));
    container->installEventFilter(this);
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &SnackBarHost::finishCurrent);
    _appear.setDuration(200);
    _appear.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_appear, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _shown = v.toReal();
        place();
    });
    connect(&_appear, &QVariantAnimation::finished, this, [this] {
        // This runs after the slide up as well, where _shown ends at 1; only 0 means that the bar
        // has left.
        if (_shown == 0 && _current) {
            _current->deleteLater();
            _current = nullptr;
            showNext();
        }
    });
}

void SnackBarHost::show(const QString &message, int durationMs, const QString &actionText, std::function<void()> action)
{
    _queue.push_back({message, durationMs, actionText, std::move(action)});
    if (!_current)
        showNext();
}

void SnackBarHost::showNext()
{
    if (_current || _queue.empty())
        return;
    Message next = std::move(_queue.front());
    _queue.pop_front();
    _current = new SnackBar(next.text, next.actionText, _container);
    // The action runs while its bar is still current, so a message it shows is queued first and
    // hideCurrent() then brings up the next in line.
    if (next.action)
        connect(_current, &SnackBar::actionTriggered, this, [this, action = next.action] {
            action();
            hideCurrent();
        });
    // Placed before it is shown, so the bar's first frame is already below the container's bottom
    // edge.
    _shown = 0;
    place();
    _current->show();
    _current->raise();
    if (QAccessible::isActive()) {
        QAccessibleEvent alert(_current.data(), QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
    _appear.stop();
    _appear.setStartValue(0.0);
    _appear.setEndValue(1.0);
    Animations::start(_appear);
    // The time counts from the start of the slide up, so it includes that slide.
    _timer.start(next.duration);
}

void SnackBarHost::finishCurrent()
{
    if (!_current)
        return;
    _timer.stop();
    _appear.stop();
    // Starting from the present position avoids a jump when the time runs out during the slide up.
    _appear.setStartValue(_shown);
    _appear.setEndValue(0.0);
    Animations::start(_appear);
}

void SnackBarHost::hideCurrent()
{
    if (!_current)
        return;
    _timer.stop();
    _appear.stop();
    // Deletion is deferred because this can be called from the bar's own mouse handler, through
    // actionTriggered.
    _current->deleteLater();
    _current = nullptr;
    _shown = 0;
    showNext();
}

void SnackBarHost::place()
{
    if (!_current)
        return;
    const int w = std::min(kMaxWidth, _container->width() - 2 * kMargin);
    const int h = _current->heightForWidth(w);
    // Slides between just below the container and its resting place. For a height of 600 and a bar
    // of 48, y is 600 at _shown 0, 568 at 0.5 and 536 at 1.
    const qreal y = _container->height() - kMargin - h + (1 - _shown) * (h + kMargin);
    _current->setGeometry((_container->width() - w) / 2, int(std::lround(y)), w, h);
    _current->raise();
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event)
{
    // A new width can wrap the message differently, so the height is worked out again along with
    // the position.
    if (watched == _container && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace platform::widgets
