#pragma once

// The small pieces every community screen draws with: a glyph in a theme colour, a named text,
// the round and pill labels, and a card holding one list row.

#include "platform/widgets/icon.h"
#include "platform/widgets/list_tile.h"
#include "platform/widgets/text.h"

#include <QWidget>

#include <functional>

namespace nestara {

platform::widgets::Icon *glyph(const QString &name, qreal size, platform::widgets::ColorPicker color = {});
// Secondary glyphs (chevrons, empty tick boxes, padlocks).
QColor variantColor(const platform::widgets::ThemeData &t);

// A text of `role` named `name`, for tests and assistive technology to find.
platform::widgets::Text *namedText(const QString &text, platform::widgets::TextRole role, const char *name,
                                   QWidget *parent = nullptr);

// A circle in the primary container colour holding a short text (a number, a percentage).
class CircleBadge : public QWidget {
    Q_OBJECT
public:
    explicit CircleBadge(const QString &text, QWidget *parent = nullptr);
    QString text() const { return _text; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
};

// A small rounded label, by default in the primary colour ("مرحله شما").
class TagLabel : public QWidget {
    Q_OBJECT
public:
    explicit TagLabel(const QString &text, QWidget *parent = nullptr);
    // `fill` and `ink` come from the theme as a pair that keeps its contrast.
    TagLabel(const QString &text, platform::widgets::ColorPicker fill, platform::widgets::ColorPicker ink,
             QWidget *parent = nullptr);
    QString text() const { return _text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    platform::widgets::ColorPicker _fill;
    platform::widgets::ColorPicker _ink;
};

// A card holding one list row; the card is the row's parent widget. A row with `onTap` is
// focusable and opens on Enter or Space.
platform::widgets::ListTile *tileCard(const QString &title, const QString &subtitle, int lines,
                                      std::function<void()> onTap = {});
// The same card appended to `list`'s layout.
platform::widgets::ListTile *addTileCard(QWidget *list, const QString &title, const QString &subtitle, int lines,
                                         std::function<void()> onTap = {});

} // namespace nestara
