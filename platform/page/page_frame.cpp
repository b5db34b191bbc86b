#include "platform/page/page_frame.h"

#include "platform/widgets/content_width.h"
#include "platform/widgets/pull_to_refresh.h"
#include "platform/widgets/theme_scope.h"
#include "platform/widgets/top_bar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace platform::page {

using widgets::ThemeScope;

PageFrame::PageFrame(const PageFrameOptions &options, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!options.title.isEmpty() || options.showBack) {
        _topBar = new widgets::TopBar(options.title, options.backLabel, this);
        _topBar->setBackVisible(options.showBack);
        connect(_topBar, &widgets::TopBar::backRequested, this, &PageFrame::backRequested);
        layout->addWidget(_topBar);
    }

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("pageColumn"));
    _column = new QVBoxLayout(column);
    auto *centred = new widgets::ContentWidth(column, options.contentWidth);
    if (options.scrolls) {
        _scroll = new QScrollArea(this);
        _scroll->setObjectName(QStringLiteral("pageScroll"));
        _scroll->setFrameShape(QFrame::NoFrame);
        _scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the controls; the view follows the focus
        _scroll->setWidgetResizable(true);
        _scroll->viewport()->setAutoFillBackground(false);
        _scroll->setWidget(centred);
        centred->setAutoFillBackground(false);
        keepScrollPosition();
        layout->addWidget(_scroll, 1);
    } else {
        centred->setParent(this);
        layout->addWidget(centred, 1);
    }
    applySpacing();
}

void PageFrame::addTopAction(QWidget *action)
{
    Q_ASSERT(_topBar);
    _topBar->addAction(action);
}

void PageFrame::addBodyWidget(QWidget *section, int stretch, Qt::Alignment alignment)
{
    _column->addWidget(section, stretch, alignment);
}

widgets::PullToRefresh *PageFrame::pullToRefresh()
{
    Q_ASSERT(_scroll);
    if (!_refresh) {
        auto *frameLayout = static_cast<QVBoxLayout *>(layout());
        const int at = frameLayout->indexOf(_scroll);
        _refresh = new widgets::PullToRefresh(_scroll, this);
        frameLayout->insertWidget(at, _refresh, 1);
    }
    return _refresh;
}

void PageFrame::addBodyStretch() { _column->addStretch(1); }

void PageFrame::setFloatingAction(QWidget *button)
{
    delete _floating;
    _floating = button;
    button->setParent(this);
    button->show();
    placeFloatingAction();
}

void PageFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloatingAction();
}

// The end corner is the left one in a right-to-left window.
void PageFrame::placeFloatingAction()
{
    if (!_floating)
        return;
    const int gap = ThemeScope::of(this).spacing.l;
    const QSize size = _floating->sizeHint();
    const int x = layoutDirection() == Qt::RightToLeft ? gap : width() - gap - size.width();
    _floating->setGeometry(x, height() - gap - size.height(), size.width(), size.height());
    _floating->raise();
}

bool PageFrame::event(QEvent *event)
{
    // The theme arrives through the palette once the page is inside the themed window.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        applySpacing();
        placeFloatingAction();
    }
    if (event->type() == QEvent::LayoutDirectionChange)
        placeFloatingAction();
    return QWidget::event(event);
}

// The body takes no focus (Tab goes to the controls), so Page Up and Page Down that no control used
// scroll it: a long text with nothing to focus is read with the keyboard too. (Arrows stay with
// the controls, which move the focus with them.)
void PageFrame::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *bar = _scroll ? _scroll->verticalScrollBar() : nullptr;
    if (!bar || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void PageFrame::applySpacing()
{
    const auto &spacing = ThemeScope::of(this).spacing;
    _column->setContentsMargins(spacing.l, spacing.l, spacing.l, spacing.xl);
    _column->setSpacing(spacing.l);
}

// A section that reloads may shrink for a moment (a spinner in place of a list) and the scroll
// bar would clamp to it: remember where the reader was and go back there once the content grows.
void PageFrame::keepScrollPosition()
{
    QScrollBar *bar = _scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!_restoringScroll)
            _scrollValue = value;
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int) {
        _restoringScroll = true;
        bar->setValue(_scrollValue);
        _restoringScroll = false;
    });
}

} // namespace platform::page
