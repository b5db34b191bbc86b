#pragma once

// Material navigation rail (wide windows) and navigation bar (narrow windows) over one list of
// destinations. Destinations are real checkable buttons: keyboard and screen readers work.

#include "platform/widgets/theme_scope.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPointer>
#include <QWidget>

#include <vector>

class QBoxLayout;

namespace platform::widgets {

struct NavigationDestination {
    QString label;
    QString icon;         // Material icon name, unselected (drawn outlined)
    QString selectedIcon; // Material icon name, selected (drawn filled)
};

class NavigationItem : public QAbstractButton {
    Q_OBJECT
public:
    enum class Orientation { Rail, Bar };
    NavigationItem(const NavigationDestination &destination, Orientation orientation, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    ThemeLookup _theme;
    NavigationDestination _destination;
    Orientation _orientation;
};

// Common part: destinations in an exclusive group, one selected.
class NavigationDestinations : public QWidget {
    Q_OBJECT
public:
    int selectedIndex() const;
    void setSelectedIndex(int index);
    int count() const { return int(_items.size()); }
    NavigationItem *item(int index) const { return _items.at(std::size_t(index)); }

signals:
    // Emitted for every choice, also of the destination already selected.
    void destinationSelected(int index);

protected:
    NavigationDestinations(const std::vector<NavigationDestination> &destinations, NavigationItem::Orientation orientation,
                           QWidget *parent);
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    std::vector<NavigationItem *> _items;
    QButtonGroup _group;

private:
    ThemeLookup _theme;
};

class NavigationRail : public NavigationDestinations {
    Q_OBJECT
public:
    explicit NavigationRail(const std::vector<NavigationDestination> &destinations, QWidget *parent = nullptr);
    // Above the destinations, and at the bottom of the rail.
    void setLeading(QWidget *widget);
    void setTrailing(QWidget *widget);

private:
    QBoxLayout *_layout;
    QBoxLayout *_leading;
    QBoxLayout *_trailing;
};

class NavigationBar : public NavigationDestinations {
    Q_OBJECT
public:
    explicit NavigationBar(const std::vector<NavigationDestination> &destinations, QWidget *parent = nullptr);
};

} // namespace platform::widgets
