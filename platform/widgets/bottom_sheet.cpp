/*
 * Shows content in a panel that slides up over a container, with a scrim behind it. Two values
 * place the panel: _shown, the slide's progress from 0 to 1, and _dragged, the pixels it has been
 * pulled down; placePanel() and the scrim's paintEvent() both derive from them. SheetPanel turns
 * mouse input into dragBy() and endDrag(), and each way of closing goes through dismiss(), whose
 * slide ends in the dismissed signal and deletion.
 */
#include "platform/widgets/bottom_sheet.h"

#include "platform/widgets/animations.h"
#include "platform/widgets/paint.h"
#include "platform/widgets/theme_scope.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace platform::widgets {

namespace {
constexpr int kMaxWidth = 640;
// Top margin of the panel's layout. The handle is painted from y 12 to 16, inside these 28 pixels,
// so the content never covers it.
constexpr int kHandleArea = 28;
constexpr qreal kScrimAlpha = 0.4;
} // namespace

BottomSheet *BottomSheet::open(QWidget *anchor, QWidget *content, const QString &title)
{
    return openOver(anchor->window(), content, title);
}

BottomSheet *BottomSheet::openOver(QWidget *container, QWidget *content, const QString &title)
{
    return new BottomSheet(container, content, title);
}

BottomSheet::BottomSheet(QWidget *container, QWidget *content, const QString &title)
    : QWidget(container), _content(content), _panel(new SheetPanel(this, title))
{
    setObjectName(QStringLiteral("bottom_sheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(_panel);
    column->setContentsMargins(24, kHandleArea, 24, 24);
    // The layout makes the content a child of the panel, so it is deleted along with the sheet.
    column->addWidget(content);
    container->installEventFilter(this);
    setGeometry(container->rect());
    _slide.setDuration(260);
    _slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _shown = v.toReal();
        placePanel();
        update();
    });
    connect(&_slide, &QVariantAnimation::finished, this, [this] {
        // The opening slide finishes here too, and must not close the sheet. dismissed goes out
        // while the sheet still exists; close() then schedules its deletion through
        // WA_DeleteOnClose.
        if (_closing) {
            emit dismissed();
            close();
        }
    });
    show();
    raise();
    placePanel();
    _panel->setFocus(Qt::PopupFocusReason);
    _slide.setStartValue(0.0);
    _slide.setEndValue(1.0);
    Animations::start(_slide);
}

QWidget *BottomSheet::panel() const { return _panel; }

void BottomSheet::dismiss()
{
    if (_closing)
        return;
    // Set before the slide starts: with animations off, finished fires inside Animations::start()
    // and has to see it. It also turns a second dismiss() into a no-op.
    _closing = true;
    _slide.stop();
    _slide.setEasingCurve(QEasingCurve::InCubic);
    _slide.setDuration(200);
    // Starts from the current progress, so a sheet dismissed while still opening turns back from
    // where it stands.
    _slide.setStartValue(_shown);
    _slide.setEndValue(0.0);
    Animations::start(_slide);
}

void BottomSheet::placePanel()
{
    const int w = std::min(kMaxWidth, width());
    const int maxHeight = int(height() * 0.9);
    const QLayout *layout = _panel->layout();
    const int natural = layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : layout->totalSizeHint().height();
    const int h = std::min(maxHeight, natural);
    // With a height of 800 and a natural height of 400, the top lies at 800 when _shown is 0, just
    // out of sight, and at 400 when it is 1. A drag of 50 then puts it at 450.
    const qreal hiddenBy = (1 - _shown) * h + _dragged;
    _panel->setGeometry((width() - w) / 2, int(std::lround(height() - h + hiddenBy)), w, h);
}

void BottomSheet::dragBy(qreal dy)
{
    // Pulling upwards counts as zero, so the panel never rises above its open position.
    _dragged = std::max(0.0, dy);
    placePanel();
    update();
}

void BottomSheet::endDrag(qreal velocity)
{
    // A drag past a third of the sheet, or a flick down, closes it; anything less springs back.
    if (_dragged > _panel->height() / 3.0 || velocity > 0.7) {
        const qreal h = std::max(1, _panel->height());
        // Folds the drag into the progress so the closing slide starts where the pointer let go. A
        // 400-pixel panel dragged by 150 goes from 1 to 0.625, which hides the same 150 pixels.
        _shown = std::max(0.0, _shown - _dragged / h);
        _dragged = 0;
        dismiss();
        return;
    }
    auto *spring = new QVariantAnimation(this);
    spring->setDuration(180);
    spring->setStartValue(_dragged);
    spring->setEndValue(0.0);
    spring->setEasingCurve(QEasingCurve::OutCubic);
    // Springing back replays the drag with shrinking distances, so the panel and the scrim move
    // together.
    connect(spring, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { dragBy(v.toReal()); });
    Animations::start(*spring, QAbstractAnimation::DeleteWhenStopped);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The sheet is not in a layout of the container, so it follows the container's size through
    // this filter.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placePanel();
    }
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeData &t = _theme.of(this);
    const qreal h = std::max(1, _panel->height());
    // The scrim fades with the drag as well: a fully open 400-pixel panel pulled down by 100 gives
    // 0.75, hence an alpha of 0.3.
    const qreal visible = std::clamp(_shown - _dragged / h, 0.0, 1.0);
    painter.fillRect(rect(), withAlpha(t.scheme.scrim, kScrimAlpha * visible));
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    // Only presses that reach the scrim get here: the panel takes its own.
    if (!_panel->geometry().contains(event->position().toPoint()))
        dismiss();
    // Accepted in either case, so the press does not travel on to the container under the sheet.
    event->accept();
}

void BottomSheet::keyPressEvent(QKeyEvent *event)
{
    // The panel holds the focus at first and does not handle keys, so Escape reaches the sheet as
    // its parent.
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- SheetPanel ----

SheetPanel::SheetPanel(BottomSheet *sheet, const QString &title) : QWidget(sheet), _sheet(sheet), _title(title)
{
    registerAccessibility();
    setObjectName(QStringLiteral("bottom_sheet_panel"));
    setFocusPolicy(Qt::StrongFocus);
}

void SheetPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &t = _theme.of(this);
    const qreal r = t.sheetRadius;
    // The shape extends r pixels below the widget, where painting is clipped, so the panel meets
    // the bottom edge without a gap.
    painter.fillPath(roundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r, 0, 0), t.sheetBackground);
    // The drag handle.
    const QRectF handle(width() / 2.0 - 16, 12, 32, 4);
    painter.fillPath(roundedRect(handle, 2), withAlpha(t.scheme.onSurfaceVariant, 0.4));
}

void SheetPanel::mousePressEvent(QMouseEvent *event)
{
    // Global coordinates, because the panel moves with the drag and local ones would shift under
    // the pointer.
    _pressAt = event->globalPosition();
    _pressTime = QDateTime::currentMSecsSinceEpoch();
    event->accept();
}

void SheetPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (_pressAt)
        _sheet->dragBy(event->globalPosition().y() - _pressAt->y());
}

void SheetPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_pressAt)
        return;
    const qreal dy = event->globalPosition().y() - _pressAt->y();
    // At least 1, so a press and release within the same millisecond does not divide by zero. The
    // speed is the average over the whole press: 60 pixels in 80 ms make 0.75, enough for
    // endDrag() to close.
    const qreal ms = std::max<qint64>(1, QDateTime::currentMSecsSinceEpoch() - _pressTime);
    _pressAt.reset();
    _sheet->endDrag(dy / ms);
}

QVBoxLayout *sheetColumn(QWidget *content, const Spacing &space, int gap)
{
    auto *column = new QVBoxLayout(content);
    // No top margin, since the panel's own layout already leaves kHandleArea above the content.
    column->setContentsMargins(space.xl, 0, space.xl, space.xxl);
    column->setSpacing(gap);
    return column;
}

} // namespace platform::widgets
