/*
 * Small drawing helpers and one-row cards shared by the community screens. The badge and the tag
 * paint themselves, reading the theme on each paint, so they keep their text and colour pickers
 * rather than colours. The card helpers wrap a list tile in a card and return the tile, leaving
 * the card reachable as its parent.
 */
#include "app/features/content/common/content_tiles.h"

#include "platform/widgets/card.h"
#include "platform/widgets/theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

namespace nestara {

using namespace platform::widgets;

Icon *glyph(const QString &name, qreal size, ColorPicker color)
{
    auto *icon = new Icon(name, size);
    // An empty picker leaves the icon with its own default colour.
    if (color)
        icon->setColor(std::move(color));
    return icon;
}

QColor variantColor(const ThemeData &t) { return t.scheme.onSurfaceVariant; }

Text *namedText(const QString &text, TextRole role, const char *name, QWidget *parent)
{
    auto *label = new Text(text, role, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// ---- CircleBadge ----

CircleBadge::CircleBadge(const QString &text, QWidget *parent) : QWidget(parent), _text(text)
{
    setObjectName(QStringLiteral("circle_badge"));
    // Inside the constructor this resolves to CircleBadge's own sizeHint(), so the badge is fixed
    // at 40 by 40 whatever its text.
    setFixedSize(sizeHint());
}

void CircleBadge::paintEvent(QPaintEvent *)
{
    const ThemeData &t = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // No pen while the circle is filled, or it would get an outline; the pen set afterwards is for
    // the text.
    painter.setPen(Qt::NoPen);
    painter.setBrush(t.scheme.primaryContainer);
    painter.drawEllipse(QRectF(rect()));
    painter.setPen(t.scheme.onPrimaryContainer);
    painter.setFont(fontFor(t, t.text.titleSmall));
    painter.drawText(rect(), Qt::AlignCenter, _text);
}

// ---- TagLabel ----

TagLabel::TagLabel(const QString &text, QWidget *parent)
    : TagLabel(text, [](const ThemeData &t) { return t.scheme.primary; },
               [](const ThemeData &t) { return t.scheme.onPrimary; }, parent)
{
}

TagLabel::TagLabel(const QString &text, ColorPicker fill, ColorPicker ink, QWidget *parent)
    : QWidget(parent), _text(text), _fill(std::move(fill)), _ink(std::move(ink))
{
    setAccessibleName(text);
    setObjectName(QStringLiteral("tag_label"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TagLabel::sizeHint() const
{
    const ThemeData &t = ThemeScope::of(this);
    const QFontMetricsF metrics(fontFor(t, t.text.labelMedium));
    // The medium spacing is added on both sides, the small one once and shared between top and
    // bottom by the centred text. With spacings of 12 and 8, a text 50 by 16 gives a label 74 by
    // 24. The font must be the one paintEvent() uses, or the text would not fit.
    return QSizeF(metrics.horizontalAdvance(_text) + 2 * t.spacing.m, metrics.height() + t.spacing.s).toSize();
}

void TagLabel::paintEvent(QPaintEvent *)
{
    const ThemeData &t = ThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A radius of half the height makes the ends full half circles: 12 for a label 24 high.
    painter.fillPath(roundedRect(QRectF(rect()), height() / 2.0), _fill(t));
    painter.setPen(_ink(t));
    painter.setFont(fontFor(t, t.text.labelMedium));
    painter.drawText(rect(), Qt::AlignCenter, _text);
}

// ---- cards of one row ----

ListTile *tileCard(const QString &title, const QString &subtitle, int lines, std::function<void()> onTap)
{
    // The card starts without a parent. Whoever calls tileCard() directly must place the tile's
    // parent widget, not the tile, or the card is neither shown in the list nor deleted with it.
    auto *card = new Card;
    auto *tile = new ListTile(title, subtitle, lines, card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tile);
    if (onTap) {
        tile->setClickable(true);
        // The tile is also the connection's context, so the handler is dropped together with it.
        QObject::connect(tile, &QAbstractButton::clicked, tile, std::move(onTap));
    }
    return tile;
}

ListTile *addTileCard(QWidget *list, const QString &title, const QString &subtitle, int lines,
                      std::function<void()> onTap)
{
    ListTile *tile = tileCard(title, subtitle, lines, std::move(onTap));
    // `list` must already have a layout, since it is used without a check. Adding the card there
    // also gives it a parent.
    list->layout()->addWidget(tile->parentWidget());
    return tile;
}

} // namespace nestara
