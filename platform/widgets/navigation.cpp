/*
 * Draws a list of destinations as a vertical rail or a horizontal bar and reports which one the
 * user picks. The shared base builds one checkable button per destination and puts them in an
 * exclusive group; the rail and bar constructors then only lay those buttons out. Button, group id
 * and list position share one index, which carries a click through the group to the selection
 * signal. Each item paints itself from its checked state and the current theme.
 */
#include "platform/widgets/navigation.h"

#include "platform/widgets/icon.h"
#include "platform/widgets/paint.h"
#include "platform/widgets/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace platform::widgets {
namespace {

} // namespace

NavigationItem::NavigationItem(const NavigationDestination &destination, Orientation orientation, QWidget *parent)
    : QAbstractButton(parent), _destination(destination), _orientation(orientation)
{
    setCheckable(true);
    setText(destination.label);
    setAccessibleName(destination.label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Bar items may grow to share the width, while rail items keep to their hint. The height is
    // fixed at the hint in both cases.
    setSizePolicy(orientation == Orientation::Bar ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize NavigationItem::sizeHint() const
{
    return _orientation == Orientation::Rail ? QSize(80, 72) : QSize(64, 64);
}

void NavigationItem::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

void NavigationItem::focusInEvent(QFocusEvent *event)
{
    // Destinations are places to go, not radio buttons: every one stays its own Tab stop, where an
    // exclusive group would leave only the selected one in the Tab order.
    QWidget::focusInEvent(event);
}

void NavigationItem::keyPressEvent(QKeyEvent *event)
{
    // The click animation ends in a normal click, so Enter selects through the group just as the
    // mouse does. Other keys, such as Space and the arrows, are left to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void NavigationItem::paintEvent(QPaintEvent *)
{
    const ThemeData &t = _theme.of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();

    // The indicator pill: 56 × 32 on the rail, 64 × 32 in the bar, above the label.
    const qreal pillWidth = _orientation == Orientation::Rail ? 56 : 64;
    const QRectF pill((width() - pillWidth) / 2, _orientation == Orientation::Rail ? 6 : 8, pillWidth, 32);
    // A selected item gets the full indicator colour. Otherwise focus wins over hover: 0.16 alpha
    // against 0.08.
    if (selected || underMouse() || hasFocus()) {
        QColor fill = t.navIndicator;
        if (!selected)
            fill.setAlphaF(hasFocus() ? 0.16 : 0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(pill, t.navIndicatorRadius, t.navIndicatorRadius);
    }

    paintIcon(p, pill, selected ? _destination.selectedIcon : _destination.icon, 24,
              selected ? t.navSelectedIcon : t.navUnselectedIcon, selected ? IconStyle::Filled : IconStyle::Outlined);

    p.setFont(fontFor(t, 12, selected ? 800 : 500));
    p.setPen(selected ? t.navSelectedLabel : t.navUnselectedLabel);
    // At the hinted rail height of 72 the pill ends at 38, so the label starts at 42 and has 30
    // pixels.
    const QRectF labelRect(0, pill.bottom() + 4, width(), height() - pill.bottom() - 4);
    p.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop, text());
}

NavigationDestinations::NavigationDestinations(const std::vector<NavigationDestination> &destinations,
                                               NavigationItem::Orientation orientation, QWidget *parent)
    : QWidget(parent)
{
    // Checking one item unchecks the previous one. Nothing is checked at first, so the selected
    // index is -1 until a choice is made.
    _group.setExclusive(true);
    for (std::size_t i = 0; i < destinations.size(); ++i) {
        auto *item = new NavigationItem(destinations[i], orientation, this);
        item->setObjectName(QStringLiteral("navigationItem%1").arg(i));
        // The id must equal the position in the item list, because the selected index and the
        // signal both hand out ids.
        _group.addButton(item, int(i));
        _items.push_back(item);
    }
    // Only clicks raise this signal. Selecting from code uses setChecked, which does not, so a
    // caller can sync the selection without hearing it back.
    connect(&_group, &QButtonGroup::idClicked, this, &NavigationDestinations::destinationSelected);
}

int NavigationDestinations::selectedIndex() const { return _group.checkedId(); }

void NavigationDestinations::setSelectedIndex(int index)
{
    // An index out of range, -1 included, leaves the selection as it is.
    if (index >= 0 && index < count())
        _items[std::size_t(index)]->setChecked(true);
}

void NavigationDestinations::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

void NavigationDestinations::paintEvent(QPaintEvent *)
{
    const ThemeData &t = _theme.of(this);
    QPainter p(this);
    p.fillRect(rect(), t.navBackground);
}

// The base constructor has already filled the item list, so the layout can place the items at
// once.
NavigationRail::NavigationRail(const std::vector<NavigationDestination> &destinations, QWidget *parent)
    : NavigationDestinations(destinations, NavigationItem::Orientation::Rail, parent), _layout(new QVBoxLayout(this)),
      _leading(new QVBoxLayout), _trailing(new QVBoxLayout)
{
    setObjectName(QStringLiteral("navigationRail"));
    // Item width of 80 plus the side margins of 4 each.
    setFixedWidth(88);
    _layout->setContentsMargins(4, 0, 4, 0);
    _layout->setSpacing(4);
    _layout->addLayout(_leading);
    for (auto *item : _items)
        _layout->addWidget(item, 0, Qt::AlignHCenter);
    // Takes up the spare height, keeping destinations at the top and the trailing widget at the
    // bottom.
    _layout->addStretch(1);
    _trailing->setContentsMargins(0, 0, 0, 16);
    _layout->addLayout(_trailing);
}

void NavigationRail::setLeading(QWidget *widget)
{
    // The rail becomes the owner. A second call adds another widget below the first instead of
    // replacing it.
    widget->setParent(this);
    _leading->addWidget(widget, 0, Qt::AlignHCenter);
}

void NavigationRail::setTrailing(QWidget *widget)
{
    widget->setParent(this);
    _trailing->addWidget(widget, 0, Qt::AlignHCenter);
}

NavigationBar::NavigationBar(const std::vector<NavigationDestination> &destinations, QWidget *parent)
    : NavigationDestinations(destinations, NavigationItem::Orientation::Bar, parent)
{
    setObjectName(QStringLiteral("navigationBar"));
    setFixedHeight(int(ThemeScope::of(this).navBarHeight));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    // Items have equal hints and policies, so they get equal shares: four in a 408 pixel bar are
    // 100 wide each.
    for (auto *item : _items)
        layout->addWidget(item);
}

} // namespace platform::widgets
