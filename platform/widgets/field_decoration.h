#pragma once

// The outlined box shared by the text field and the drop-down: fill, outline (focused and error
// variants), a floating label that rests inside the box and floats onto its top edge, a leading
// icon and the supporting line (error or helper) under the box.

#include "platform/widgets/theme_data.h"
#include "platform/widgets/theme_scope.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariantAnimation>

class QPainter;
class QWidget;

namespace platform::widgets {

class FieldDecoration : public QObject {
    Q_OBJECT
public:
    explicit FieldDecoration(QWidget *owner);

    QString label;
    QString leadingIcon;
    QString errorText;
    QString helperText;
    bool focused = false;
    bool hovered = false;

    // Floats the label onto the edge (animated unless `animate` is false).
    void setFloating(bool floating, bool animate = true);
    bool isFloating() const { return _floating; }

    // The theme's field metrics for the owner.
    const FieldMetrics &metrics() const;
    qreal supportingHeight() const;
    // The editable area inside a box of height `boxHeight`, leaving room for `trailing` at the end.
    QRectF contentRect(const QRectF &box, qreal trailing = 0) const;
    void paint(QPainter &painter, const QRectF &box) const;

private:
    ThemeLookup _theme;
    QWidget *_owner;
    bool _floating = false;
    qreal _float = 0; // 0 resting, 1 floated
    QVariantAnimation _animation;
};

} // namespace platform::widgets
