/*
 * Declares a group widget that owns the selection and the checkable buttons that make it up. The
 * buttons hand their clicks to the group, which alone decides what is checked; callers add
 * segments, set or read the index and listen for the user's changes.
 */
#pragma once

// A row of joined segments with one selection; optionally the selection can be cleared by
// choosing the selected segment again.

#include "platform/widgets/button.h"

#include <QWidget>

#include <vector>

namespace platform::widgets {

class SegmentedButton;

class Segment : public ButtonBase {
    Q_OBJECT
public:
    Segment(const QString &text, const QString &iconName, SegmentedButton *group);
    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::RadioButton; }

protected:
    void paintEvent(QPaintEvent *) override;
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFont labelFont() const;

    SegmentedButton *_group;
    QString _icon;
    CachedValue<QSize, const ThemeData *, QString, bool> _sizeHint;
};

class SegmentedButton : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedButton(QWidget *parent = nullptr);

    int addSegment(const QString &text, const QString &iconName = {});
    int count() const { return int(_segments.size()); }
    Segment *segment(int index) const;
    // -1 for no selection.
    int selectedIndex() const { return _selected; }
    void setSelectedIndex(int index);
    // Affects only clicks on the selected segment; setSelectedIndex(-1) clears the selection
    // either way.
    void setClearable(bool clearable) { _clearable = clearable; }
    bool isClearable() const { return _clearable; }

    QSize sizeHint() const override;
    // Equal to the hint, so that a layout does not squeeze the segments below their equal widths.
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // Emitted for changes made by the user.
    void selectionChanged(int index);

protected:
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Segment calls segmentActivated() and reads _segments to see whether it is first or last.
    friend class Segment;
    void segmentActivated(Segment *segment);
    void select(int index, bool byUser);
    void layoutSegments();

    std::vector<Segment *> _segments;
    // Either -1 or a valid index into _segments, because select() is its only writer.
    int _selected = -1;
    bool _clearable = false;
};

} // namespace platform::widgets
