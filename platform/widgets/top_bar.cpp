/*
 * Lays out a back button, a one-line title and a row of actions by hand in a bar whose fixed
 * height comes from the theme. Changes of title, back visibility, actions or bar size go straight
 * to layoutParts(), which works out the three rectangles again. A palette or parent change goes
 * through applyMetrics() first, because height and title font must be set before the parts are
 * measured.
 */
#include "platform/widgets/top_bar.h"

#include "platform/widgets/button.h"
#include "platform/widgets/text.h"
#include "platform/widgets/theme_scope.h"

#include <QHBoxLayout>

namespace platform::widgets {

TopBar::TopBar(const QString &title, const QString &backLabel, QWidget *parent)
    : QWidget(parent), _back(new IconButton(QStringLiteral("arrow_back"), backLabel, this)),
      _title(new Text(title, &TextTheme::titleLarge, this)), _actions(new QWidget(this)),
      _actionRow(new QHBoxLayout(_actions))
{
    registerAccessibility();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _back->setObjectName(QStringLiteral("back_button"));
    _back->setMirrored(true);
    _back->setColor([](const ThemeData &t) { return t.topBarForeground; });
    // The bar starts without a back action; setBackVisible(true) brings it in.
    _back->hide();
    _title->setObjectName(QStringLiteral("top_bar_title"));
    _title->setAlignment(Qt::AlignHCenter);
    _title->setMaxLines(1);
    _title->setColor([](const ThemeData &t) { return t.topBarForeground; });
    _actionRow->setContentsMargins(0, 0, 0, 0);
    _actionRow->setSpacing(0);
    connect(_back, &QAbstractButton::clicked, this, &TopBar::backRequested);
    // Works here because `_theme`, the last member, is already built when the constructor body
    // runs.
    applyMetrics();
}

QSize TopBar::sizeHint() const { return {360, _theme.of(this).topBar.height}; }

void TopBar::applyMetrics()
{
    const ThemeData &t = _theme.of(this);
    setFixedHeight(t.topBar.height);
    // The bar's title is the theme's top bar heading.
    _title->setPixelSize(t.topBarTitle.size);
    _title->setWeight(t.topBarTitle.weight);
    // Needed even after setFixedHeight(): an unchanged height brings no resize event, yet a new
    // title font can change the title's height.
    layoutParts();
}

void TopBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyMetrics();
    QWidget::changeEvent(event);
}

void TopBar::setTitle(const QString &title)
{
    _title->setText(title);
    layoutParts();
}

QString TopBar::title() const { return _title->text(); }

void TopBar::setBackVisible(bool visible)
{
    _back->setVisible(visible);
    layoutParts();
}

void TopBar::addAction(QWidget *action)
{
    _actionRow->addWidget(action);
    layoutParts();
}

void TopBar::resizeEvent(QResizeEvent *) { layoutParts(); }

void TopBar::layoutParts()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const TopBarMetrics &m = _theme.of(this).topBar;
    const int margin = m.margin;
    const QSize backSize = _back->sizeHint();
    // With a width of 360, a margin of 8 and a button 40 wide, x is 8 left-to-right and 360 - 8 -
    // 40 = 312 right-to-left. The actions take the opposite end.
    const QRect backRect(rtl ? width() - margin - backSize.width() : margin, (height() - backSize.height()) / 2,
                         backSize.width(), backSize.height());
    _back->setGeometry(backRect);
    const QSize actionsSize = _actions->sizeHint();
    _actions->setGeometry(rtl ? margin : width() - margin - actionsSize.width(), (height() - actionsSize.height()) / 2,
                          actionsSize.width(), actionsSize.height());
    // The title stays centred on the bar: it keeps equal room from both sides.
    const int side = std::max(_back->isVisible() ? backSize.width() : 0, _actions->sizeHint().width()) + margin + m.titleGap;
    // A `side` of 64 on a 360 wide bar leaves 232 for the title. On a very narrow bar the
    // difference can be zero or negative, so the width is held at 1 or more.
    const int titleHeight = _title->heightForWidth(std::max(1, width() - 2 * side));
    _title->setGeometry(side, (height() - titleHeight) / 2, std::max(1, width() - 2 * side), titleHeight);
}

} // namespace platform::widgets
