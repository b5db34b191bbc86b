/*
 * Splits a tabbed view into a bar of buttons, a strip of pages and a widget that joins them.
 * TabBar and SwipePages know nothing of each other and can be used alone; TabView links them
 * through their currentChanged signals. In both, -1 as the current index means nothing has been
 * added yet.
 */
#pragma once

// Tabs over swipeable pages: the bar's indicator slides to the chosen tab, and the pages follow
// a horizontal drag (mouse, touch pad) or a tab click.

#include "platform/widgets/button.h"
#include "platform/widgets/theme_scope.h"

#include <QVariantAnimation>
#include <QWidget>

#include <optional>
#include <vector>

namespace platform::widgets {

class TabBar;

// Checkable and auto-exclusive, so the tabs under one bar behave like radio buttons.
class Tab : public ButtonBase {
    Q_OBJECT
public:
    Tab(const QString &text, const QString &iconName, TabBar *bar);
    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::PageTab; }
    void addAccessibleState(QAccessible::State &state) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString _icon;
};

class TabBar : public QWidget {
    Q_OBJECT
public:
    explicit TabBar(QWidget *parent = nullptr);

    int addTab(const QString &text, const QString &iconName = {});
    int count() const { return int(_tabs.size()); }
    // Null when the index is out of range.
    Tab *tab(int index) const;
    int currentIndex() const { return _current; }
    // Ignores an index that is out of range or already current.
    void setCurrentIndex(int index);

    QSize sizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF indicatorFor(int index) const;
    void layoutTabs();
    ThemeLookup _theme;

    std::vector<Tab *> _tabs;
    int _current = -1;
    QVariantAnimation _slide;
    // The rectangle as drawn now, between two tabs during a slide; null until a tab is selected.
    QRectF _indicator;
};

// Pages side by side; one shows at a time and a drag moves between neighbours.
class SwipePages : public QWidget {
    Q_OBJECT
public:
    explicit SwipePages(QWidget *parent = nullptr);

    // Makes the page a child of this widget and returns its index.
    int addPage(QWidget *page);
    int count() const { return int(_pages.size()); }
    QWidget *page(int index) const;
    int currentIndex() const { return _current; }
    void setCurrentIndex(int index, bool animate = true);

signals:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Sets geometry and visibility of the pages from _position, so it must follow each change of
    // that value.
    void place();
    void settle(int target);
    // Visual position in pages: 0 shows the first page; fractional while dragging.
    qreal _position = 0;
    std::vector<QWidget *> _pages;
    // The chosen page, set as soon as a slide begins, while _position is still on its way.
    int _current = -1;
    QVariantAnimation _animation;
    // Holds the press point while the left button is down; empty means moves are ignored.
    std::optional<QPointF> _dragStart;
    // _position at the press, from which the drag distance is measured.
    qreal _dragFrom = 0;
    bool _dragging = false;
    // Horizontal wheel movement not yet turned into a page step.
    qreal _wheel = 0;
};

class TabView : public QWidget {
    Q_OBJECT
public:
    explicit TabView(QWidget *parent = nullptr);

    int addTab(QWidget *page, const QString &text, const QString &iconName = {});
    TabBar *bar() const { return _bar; }
    SwipePages *pages() const { return _pages; }
    // Read from the pages, while setCurrentIndex goes in through the bar.
    int currentIndex() const { return _pages->currentIndex(); }
    void setCurrentIndex(int index);

signals:
    void currentChanged(int index);

private:
    TabBar *_bar;
    SwipePages *_pages;
};

} // namespace platform::widgets
