#pragma once

// A drop-down with a floating label: shows the chosen item in an outlined box and opens a painted
// menu of the items below it. Keyboard: Up/Down change the choice, Space/Enter/Alt+Down open.

#include "platform/widgets/accessibility.h"
#include "platform/widgets/field_decoration.h"
#include "platform/widgets/theme_scope.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace platform::widgets {

class DropdownMenu;

class Dropdown : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    explicit Dropdown(const QString &label = {}, QWidget *parent = nullptr);

    void addItem(const QString &text, const QVariant &data = {});
    void clear();
    int count() const { return int(_items.size()); }
    QString itemText(int index) const;
    QVariant itemData(int index) const;
    int currentIndex() const { return _current; }
    QVariant currentData() const { return itemData(_current); }
    QString currentText() const { return itemText(_current); }
    void setCurrentIndex(int index);
    // Selects the item holding `data`; -1 (nothing chosen) when none does.
    void setCurrentData(const QVariant &data);
    void setLabel(const QString &label);
    void setLeadingIcon(const QString &iconName);
    void setErrorText(const QString &error);

    void showMenu();
    bool isMenuVisible() const;

    QSize sizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::ComboBox; }
    QString accessibleLabel() const override { return _decoration.label; }
    QString accessibleValue() const override { return currentText(); }
    void addAccessibleState(QAccessible::State &state) const override;
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString &action) override;

signals:
    void currentIndexChanged(int index);
    // Only for choices made by the user.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    ThemeLookup _theme;
    struct Item {
        QString text;
        QVariant data;
    };
    QRectF box() const;
    void choose(int index, bool byUser);

    FieldDecoration _decoration;
    std::vector<Item> _items;
    int _current = -1;
    QPointer<DropdownMenu> _menu;
};

// The opened list of a Dropdown: a popup window painted with the dropdown's theme.
class DropdownMenu : public QWidget {
    Q_OBJECT
public:
    DropdownMenu(Dropdown *owner, QStringList items, int current);
    void popup(const QRect &anchorGlobal);
    int highlighted() const { return _highlighted; }
    // Where the item's row is drawn now, in the menu's coordinates (outside rect() when scrolled away).
    QRect itemRect(int index) const;

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int itemAt(const QPoint &pos) const;
    // A list taller than the menu scrolls; `_scroll` is how far, in pixels.
    int maxScroll() const;
    void scrollTo(int offset);
    void scrollToHighlighted();
    ThemeLookup _theme;
    static constexpr int kRowHeight = 44;
    static constexpr int kPadding = 8;

    Dropdown *_owner;
    QStringList _items;
    int _current;
    int _highlighted;
    int _scroll = 0;
};

} // namespace platform::widgets
