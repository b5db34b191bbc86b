#pragma once

// A list row: optional leading widget, a title, an optional subtitle (the tile has one to three
// lines) and an optional trailing widget. Tappable when clickable.

#include "platform/widgets/button.h"

namespace platform::widgets {

class Text;

class ListTile : public ButtonBase {
    Q_OBJECT
public:
    // lines: 1 shows the title only, 2 or 3 give the subtitle one or two lines.
    explicit ListTile(const QString &title, const QString &subtitle = {}, int lines = 2, QWidget *parent = nullptr);

    void setLeading(QWidget *widget);
    // A Material icon in the theme's list icon colour.
    void setLeadingIcon(const QString &iconName);
    void setTrailing(QWidget *widget);
    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    void setClickable(bool clickable);
    bool isClickable() const { return _clickable; }

    Text *titleText() const { return _title; }
    Text *subtitleText() const { return _subtitle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    QAccessible::Role accessibleRole() const override { return _clickable ? QAccessible::Button : QAccessible::ListItem; }
    QString accessibleLabel() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return _clickable && ButtonBase::hitButton(pos); }

private:
    void replace(QWidget *&slot, QWidget *widget, int position);
    void applyMetrics();
    int minimumHeight() const;

    Text *_title;
    Text *_subtitle;
    QWidget *_leading = nullptr;
    QWidget *_trailing = nullptr;
    bool _clickable = false;
};

// A tile whose header expands a body below it; the chevron and the accessible state follow.
class ExpansionTile : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    ExpansionTile(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);

    ListTile *header() const { return _header; }
    // The widget shown when expanded; the tile takes ownership.
    void setBody(QWidget *body);
    bool isExpanded() const { return _expanded; }
    void setExpanded(bool expanded, bool animate = true);

    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    QString accessibleLabel() const override;
    void addAccessibleState(QAccessible::State &state) const override;

signals:
    void expandedChanged(bool expanded);

protected:
    void changeEvent(QEvent *event) override;

private:
    ListTile *_header;
    class Icon *_chevron;
    QWidget *_bodyHolder;
    QWidget *_body = nullptr;
    QVariantAnimation _grow;
    bool _expanded = false;
};

} // namespace platform::widgets
