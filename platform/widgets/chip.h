#pragma once

// Chips: a filter chip toggles on its own and shows a check mark when selected; a choice chip is
// one of a set where exactly one is chosen (the chips of one parent widget exclude each other).

#include "platform/widgets/button.h"

namespace platform::widgets {

class Chip : public ButtonBase {
    Q_OBJECT
public:
    void setIconName(const QString &name);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    Chip(const QString &text, bool showsCheckMark, QWidget *parent);
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Chip *neighbour(bool forward) const;
    QString leadingGlyph() const;
    QFont labelFont() const;

    bool _checkMark;
    QString _icon;
    CachedValue<QSize, const ThemeData *, QString, QString> _sizeHint;
};

class FilterChip : public Chip {
    Q_OBJECT
public:
    explicit FilterChip(const QString &text, QWidget *parent = nullptr);
};

class ChoiceChip : public Chip {
    Q_OBJECT
public:
    explicit ChoiceChip(const QString &text, QWidget *parent = nullptr);
};

} // namespace platform::widgets
