#pragma once

// A modal bottom sheet over a window: a scrim dims the window, the sheet slides up from the
// bottom edge with its top corners rounded, and it closes on a click outside it, on Escape or
// when dragged down far enough.

#include "platform/widgets/accessibility.h"
#include "platform/widgets/theme_scope.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

namespace platform::widgets {

class SheetPanel;

// The column a sheet's content is laid out in: inset by the theme's extra-large spacing at the
// sides and more at the bottom, its items `gap` apart.
QVBoxLayout *sheetColumn(QWidget *content, const Spacing &space, int gap);

class BottomSheet : public QWidget {
    Q_OBJECT
public:
    // Opens `content` in a sheet over `anchor`'s window; the sheet owns the content and deletes
    // itself once closed. `title` names the sheet for screen readers.
    static BottomSheet *open(QWidget *anchor, QWidget *content, const QString &title = {});
    // The same over any container instead of the whole window.
    static BottomSheet *openOver(QWidget *container, QWidget *content, const QString &title = {});

    QWidget *content() const { return _content; }
    QWidget *panel() const;
    bool isClosing() const { return _closing; }

public slots:
    void dismiss();

signals:
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class SheetPanel;
    ThemeLookup _theme;
    BottomSheet(QWidget *container, QWidget *content, const QString &title);
    void placePanel();
    void dragBy(qreal dy);
    void endDrag(qreal velocity);

    QWidget *_content;
    SheetPanel *_panel;
    QVariantAnimation _slide;
    qreal _shown = 0;    // 0 hidden below the edge, 1 fully up
    qreal _dragged = 0;  // pixels dragged down
    bool _closing = false;
};

class SheetPanel : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    SheetPanel(BottomSheet *sheet, const QString &title);
    QAccessible::Role accessibleRole() const override { return QAccessible::Dialog; }
    QString accessibleLabel() const override { return _title; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ThemeLookup _theme;
    BottomSheet *_sheet;
    QString _title;
    std::optional<QPointF> _pressAt;
    qint64 _pressTime = 0;
};

} // namespace platform::widgets
