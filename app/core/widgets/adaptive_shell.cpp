/*
 * Shows the shell's branch content with either a side rail or a floating bottom bar, depending on
 * the width. Both navigation widgets exist from the start, and `applyLayout` only shows one and
 * hides the other, so switching never rebuilds them. A tap on either goes through `go` to the
 * navigation shell, and the shell's index signal comes back through `syncSelection` to both. The
 * shell therefore remains the one source of the current index. The local widget classes paint the
 * bar's frame, its outline and the rail's emblem.
 */
#include "app/core/widgets/adaptive_shell.h"

#include "app/core/router/app_router.h"
#include "app/core/theme/app_theme.h"
#include "app/core/widgets/theme_sheet.h"

#include "platform/widgets/icon.h"
#include "platform/widgets/paint.h"
#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace nestara {
namespace {

using platform::widgets::NavigationDestination;
using platform::widgets::ThemeData;
using platform::widgets::ThemeScope;

// Builds a fresh list in branch order, so a destination's position is the index that `go` hands to
// the shell.
std::vector<NavigationDestination> destinations()
{
    std::vector<NavigationDestination> list;
    for (const ShellBranch &branch : shellBranches())
        list.push_back({branch.label, branch.icon, branch.selectedIcon});
    return list;
}

// The container of the narrow layout's bar: rounded, outlined, shadowed, clipping the bar.
class FloatingBarFrame : public QWidget {
public:
    explicit FloatingBarFrame(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("floatingBar"));
        auto *layout = new QVBoxLayout(this);
        // The same margins place the bar here and inset the painted box in `paintEvent`; using one
        // constant keeps the two aligned.
        layout->setContentsMargins(kMargins);
    }
    // 12 from the window's sides, 4 below the content, 10 above the bottom edge.
    static constexpr QMargins kMargins{12, 4, 12, 10};

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeData &t = ThemeScope::of(this);
        // The theme's radius plus 6, so 20 gives 26. The bar's mask and the outline overlay use
        // the same sum, and all three must change together or the corners won't match.
        const qreal radius = t.radius + 6;
        const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(kMargins));
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The shadow is painted first so that the box covers its middle, and it is given the whole
        // widget because it spreads into the margins.
        _shadow.paint(p, box, radius, t.cardShadows, QRectF(rect()));
        p.setBrush(t.navBackground);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(box, radius, radius);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        updateMask();
    }
    void changeEvent(QEvent *event) override
    {
        // The mask depends on the theme's radius as well as on the size, so a palette change must
        // rebuild it too.
        if (event->type() == QEvent::PaletteChange)
            updateMask();
        QWidget::changeEvent(event);
    }

private:
    platform::widgets::SoftShadow _shadow;

    // The bar is clipped to the rounded shape; the outline is drawn over it by an overlay.
    void updateMask()
    {
        const ThemeData &t = ThemeScope::of(this);
        // Finds the bar by object name; if there is none, the frame just repaints. The mask is in
        // the bar's own coordinates, hence `bar->rect()` and not its geometry.
        if (auto *bar = findChild<QWidget *>(QStringLiteral("navigationBar"))) {
            QPainterPath path;
            const qreal radius = t.radius + 6;
            path.addRoundedRect(QRectF(bar->rect()), radius, radius);
            bar->setMask(QRegion(path.toFillPolygon().toPolygon()));
        }
        update();
    }
};

// Draws the card outline around the bar, above it.
class OutlineOverlay : public QWidget {
public:
    // Made a sibling of the target, not a child, because the target's mask would clip a child as
    // well. The shared parent owns it, so the target must already have its parent.
    explicit OutlineOverlay(QWidget *target) : QWidget(target->parentWidget()), _target(target)
    {
        // The overlay lies on top of the bar, so without this it would swallow the clicks meant
        // for the destinations.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show) {
            // Both widgets share a parent, so the target's geometry can be used unchanged.
            setGeometry(_target->geometry());
            raise();
        }
        // Only observes: returning true would keep the event from the bar.
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        const ThemeData &t = ThemeScope::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        platform::widgets::paintInsideBorder(p, QRectF(rect()), t.radius + 6, t.cardBorder);
    }

private:
    QWidget *_target;
};

// The emblem at the top of the rail: a 46-unit circle on the hero gradient with the family icon.
class RailEmblem : public QWidget {
public:
    explicit RailEmblem(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("railEmblem"));
        // The height is 78: 16 above the circle, 46 for the circle and 16 below, matching the
        // offset of 16 in `paintEvent`.
        setFixedSize(46, 46 + 32);
        setAccessibleName(QStringLiteral("نستارا"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(0, 16, 46, 46);
        const AppStyle &style = AppStyle::of(this);
        p.setPen(Qt::NoPen);
        p.setBrush(style.heroGradient.toQGradient(circle, layoutDirection()));
        p.drawEllipse(circle);
        platform::widgets::paintIcon(p, circle, QStringLiteral("groups"), 24, style.heroGradient.textColor());
    }
};

} // namespace

// `_bar` takes `_barFrame` as its parent, so the frame has to be declared, and thus initialised,
// before it.
AdaptiveShell::AdaptiveShell(platform::state::Container &container, platform::router::NavigationShell &shell, QWidget *parent)
    : QWidget(parent), _container(container), _shell(shell), _content(shell.branchContainer()),
      _rail(new platform::widgets::NavigationRail(destinations(), this)), _divider(new QWidget(this)),
      _barFrame(new FloatingBarFrame(this)), _bar(new platform::widgets::NavigationBar(destinations(), _barFrame))
{
    setObjectName(QStringLiteral("adaptiveShell"));
    _rail->setLeading(new RailEmblem(_rail));
    auto *themeButton = new ThemeButton(container, _rail);
    themeButton->setObjectName(QStringLiteral("railThemeButton"));
    _rail->setTrailing(themeButton);
    _divider->setObjectName(QStringLiteral("shellDivider"));
    _divider->setFixedWidth(1);
    // Makes the divider fill itself with its palette's window colour, which `applyLayout` sets.
    _divider->setAutoFillBackground(true);
    _barFrame->layout()->addWidget(_bar);
    new OutlineOverlay(_bar);
    connect(_rail, &platform::widgets::NavigationRail::destinationSelected, this, &AdaptiveShell::go);
    connect(_bar, &platform::widgets::NavigationBar::destinationSelected, this, &AdaptiveShell::go);
    connect(&shell, &platform::router::NavigationShell::currentIndexChanged, this, &AdaptiveShell::syncSelection);
    // Starts wide, before any size is known; the first resize event corrects this if needed.
    applyLayout(true);
    syncSelection();
}

void AdaptiveShell::go(int index)
{
    // The destination already shown returns its branch to its root path.
    _shell.goBranch(index, index == _shell.currentIndex());
}

// Updates the hidden widget too, so the selection is already right when the layout switches.
void AdaptiveShell::syncSelection()
{
    _rail->setSelectedIndex(_shell.currentIndex());
    _bar->setSelectedIndex(_shell.currentIndex());
}

void AdaptiveShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Exactly 840 is wide; 839 is narrow.
    applyLayout(event->size().width() >= kWideBreakpoint);
}

void AdaptiveShell::applyLayout(bool wide)
{
    // `_wide` starts as true, so without `_laidOut` the constructor's first call would return
    // before creating a layout.
    if (_laidOut && wide == _wide)
        return;
    _wide = wide;
    _laidOut = true;
    // A widget can hold only one layout, so the old one must go before a new one is installed.
    // Deleting a layout leaves its widgets alive, since they belong to their parent widget.
    delete layout();
    if (wide) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(_rail);
        row->addWidget(_divider);
        // The stretch of 1 gives the content all the width that the rail and divider don't need.
        row->addWidget(_content, 1);
        _barFrame->hide();
        _rail->show();
        _divider->show();
    } else {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(_content, 1);
        column->addWidget(_barFrame);
        _rail->hide();
        _divider->hide();
        _barFrame->show();
    }
    QPalette dividerPalette = _divider->palette();
    dividerPalette.setColor(QPalette::Window, ThemeScope::of(this).dividerColor);
    _divider->setPalette(dividerPalette);
}

} // namespace nestara
