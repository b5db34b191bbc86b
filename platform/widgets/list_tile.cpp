/*
 * Lays out a list row with two text labels between optional leading and trailing widgets, and uses
 * that row as the header of a tile whose body opens and closes below it. Margins and gaps are
 * copied from the theme into the layouts and copied again on palette and parent changes, while the
 * row's height combines what its layout needs with a theme minimum. A click on the header goes
 * through setExpanded(), which flips the state first and then drives the body holder's maximum
 * height, by animation or at once. The animation's finished handler settles the holder in its end
 * state.
 */
#include "platform/widgets/list_tile.h"

#include "platform/widgets/animations.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace platform::widgets {

namespace {
constexpr int kLeadingSlot = 0, kTrailingSlot = 2;
}

ListTile::ListTile(const QString &title, const QString &subtitle, int lines, QWidget *parent)
    : ButtonBase(parent), _title(new Text(title, &TextTheme::titleSmall, this)),
      _subtitle(new Text(subtitle, &TextTheme::bodyMedium, this))
{
    // A new tile is not clickable; these two settings match the initial _clickable and are
    // switched together by setClickable().
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setText(title);
    // As tall as its wrapped text at the width it gets: a fixed height (its hint, measured at the
    // text's own width) would cut a wrapped line off.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    _title->setObjectName(QStringLiteral("title"));
    _title->setColor([](const ThemeData &t) { return t.listTitleColor; });
    _title->setWeight(700);
    // Three lines are split two ways: lines = 3 lets the title wrap to two and gives the subtitle
    // clamp(2, 1, 2) = 2, while lines = 2 gives each one.
    _title->setMaxLines(lines >= 3 ? 2 : 1);
    _subtitle->setObjectName(QStringLiteral("subtitle"));
    _subtitle->setColor([](const ThemeData &t) { return t.listSubtitleColor; });
    _subtitle->setMaxLines(std::clamp(lines - 1, 1, 2));
    _subtitle->setVisible(lines > 1 && !subtitle.isEmpty());
    // The labels cover much of the tile; letting the mouse through makes hover and clicks land on
    // the button itself.
    for (Text *t : {_title, _subtitle})
        t->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *row = new QHBoxLayout(this);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    // Stretch 1 gives the texts the spare width, which keeps a trailing widget at the far end.
    row->addLayout(texts, 1);
    applyMetrics();
}

// Needs the QHBoxLayout the constructor installs, hence the call at its end; the cast relies on
// that layout never being swapped for another type.
void ListTile::applyMetrics()
{
    const ListTileMetrics &m = theme().listTile;
    layout()->setContentsMargins(m.padding);
    static_cast<QHBoxLayout *>(layout())->setSpacing(m.gap);
}

int ListTile::minimumHeight() const
{
    const ListTileMetrics &m = theme().listTile;
    return _subtitle->isVisible() ? m.heightWithSubtitle : m.height;
}

void ListTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyMetrics();
    ButtonBase::changeEvent(event);
}

// Takes ownership of the widget and deletes the previous one at once, so pointers to the old one
// dangle afterwards. A null widget just empties the slot. Leading goes in at index 0 and trailing
// at count(): with only the texts present, trailing lands at 1, and a later leading widget shifts
// the row to 0, 1, 2.
void ListTile::replace(QWidget *&slot, QWidget *widget, int position)
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    delete slot;
    slot = widget;
    if (!widget)
        return;
    widget->setParent(this);
    row->insertWidget(position == kLeadingSlot ? 0 : row->count(), widget, 0, Qt::AlignVCenter);
}

void ListTile::setLeading(QWidget *widget) { replace(_leading, widget, kLeadingSlot); }

void ListTile::setLeadingIcon(const QString &iconName)
{
    auto *icon = new Icon(iconName, theme().listTile.iconSize);
    icon->setObjectName(QStringLiteral("leading_icon"));
    icon->setColor([](const ThemeData &t) { return t.listIconColor; });
    setLeading(icon);
}

void ListTile::setTrailing(QWidget *widget) { replace(_trailing, widget, kTrailingSlot); }

void ListTile::setTitle(const QString &title)
{
    // The button's own text and the visible label are separate copies and must change together.
    setText(title);
    _title->setText(title);
}

void ListTile::setSubtitle(const QString &subtitle)
{
    _subtitle->setText(subtitle);
    _subtitle->setVisible(!subtitle.isEmpty());
}

void ListTile::setClickable(bool clickable)
{
    _clickable = clickable;
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // paintEvent() draws ink only while clickable, so the flag change needs a repaint.
    update();
}

QString ListTile::accessibleLabel() const
{
    return _subtitle->isVisible() ? _title->text() + QStringLiteral("، ") + _subtitle->text() : _title->text();
}

QSize ListTile::sizeHint() const
{
    const QSize hint = layout()->sizeHint();
    // The theme height is a floor: a layout needing 60 against a minimum of 48 gives 60, one
    // needing 40 gives 48.
    return {hint.width(), std::max(hint.height(), minimumHeight())};
}

// The width may shrink to the layout's minimum, but the height stays at the full hint so a tight
// column cannot squash the row.
QSize ListTile::minimumSizeHint() const { return {layout()->minimumSize().width(), sizeHint().height()}; }

int ListTile::heightForWidth(int width) const
{
    return std::max(layout()->totalHeightForWidth(width), minimumHeight());
}

void ListTile::paintEvent(QPaintEvent *)
{
    if (!_clickable)
        return;
    QPainter painter(this);
    const ThemeData &t = theme();
    paintInk(painter, roundedRect(rect(), t.radius), t.scheme.onSurface);
}

// ---- ExpansionTile ----

ExpansionTile::ExpansionTile(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), _header(new ListTile(title, subtitle, subtitle.isEmpty() ? 1 : 2, this)),
      _chevron(new Icon(QStringLiteral("expand_more"), 24)), _bodyHolder(new QWidget(this))
{
    registerAccessibility();
    _header->setObjectName(QStringLiteral("expansion_header"));
    _header->setClickable(true);
    _chevron->setColor([](const ThemeData &t) { return t.scheme.onSurfaceVariant; });
    // The header owns the chevron from here, so _chevron stays valid only while it remains in the
    // trailing slot.
    _header->setTrailing(_chevron);
    _bodyHolder->setObjectName(QStringLiteral("expansion_body"));
    // Starts collapsed, in step with _expanded: no height, and hidden so that controls in the body
    // stay out of the Tab order.
    _bodyHolder->setMaximumHeight(0);
    _bodyHolder->hide();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_header);
    column->addWidget(_bodyHolder);
    auto *bodyLayout = new QVBoxLayout(_bodyHolder);
    bodyLayout->setContentsMargins(ThemeScope::of(this).listTile.bodyPadding);
    _grow.setDuration(200);
    _grow.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _bodyHolder->setMaximumHeight(v.toInt());
    });
    // Once open, the cap is lifted so the body can grow later. Stopping the animation early does
    // not emit finished, so a reversal in setExpanded() does not trigger this for the abandoned
    // run.
    connect(&_grow, &QVariantAnimation::finished, this, [this] {
        if (_expanded)
            _bodyHolder->setMaximumHeight(QWIDGETSIZE_MAX);
        else
            _bodyHolder->hide();
    });
    connect(_header, &QAbstractButton::clicked, this, [this] { setExpanded(!_expanded); });
}

void ExpansionTile::setBody(QWidget *body)
{
    delete _body;
    _body = body;
    _bodyHolder->layout()->addWidget(body);
}

void ExpansionTile::setExpanded(bool expanded, bool animate)
{
    // No change means no signal, so a listener that passes the same value back ends here.
    if (expanded == _expanded)
        return;
    _expanded = expanded;
    _chevron->setName(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    const int full = _bodyHolder->layout()->totalHeightForWidth(std::max(1, width()));
    _grow.stop();
    // A hidden holder gets no space from the layout, so it must be shown before it can grow; from
    // the collapsed state its maximum is still 0, so nothing flashes up.
    _bodyHolder->show();
    if (animate && isVisible()) {
        // Collapsing starts from the holder's present height: if it is 80 pixels tall while still
        // opening, it runs from 80 to 0 instead of jumping to full size first.
        _grow.setStartValue(expanded ? 0 : _bodyHolder->height());
        _grow.setEndValue(expanded ? full : 0);
        Animations::start(_grow);
    } else {
        // Reaches the same end state as the finished handler, for callers that want no animation
        // or a tile that is not on screen.
        _bodyHolder->setMaximumHeight(expanded ? QWIDGETSIZE_MAX : 0);
        _bodyHolder->setVisible(expanded);
    }
    // Sent after _expanded has changed, so addAccessibleState() already reports the new state; the
    // animation may still be running.
    notifyAccessibleStateChanged(this);
    emit expandedChanged(expanded);
}

void ExpansionTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        _bodyHolder->layout()->setContentsMargins(ThemeScope::of(this).listTile.bodyPadding);
    QWidget::changeEvent(event);
}

QString ExpansionTile::accessibleLabel() const { return _header->accessibleLabel(); }

void ExpansionTile::addAccessibleState(QAccessible::State &state) const
{
    state.expandable = true;
    state.expanded = _expanded;
    state.collapsed = !_expanded;
}

} // namespace platform::widgets
