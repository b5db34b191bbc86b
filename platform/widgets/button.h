#pragma once

// Material buttons: filled, tonal, outlined and text buttons with an optional leading icon and an
// inline busy circle; icon buttons; the extended floating action button.

#include "platform/widgets/cached_value.h"
#include "platform/widgets/icon.h"
#include "platform/widgets/paint.h"
#include "platform/widgets/progress.h"
#include "platform/widgets/ripple.h"
#include "platform/widgets/theme_scope.h"

#include <QAbstractButton>

namespace platform::widgets {

// What every painted button shares: ink, hover, keyboard focus, repaint on theme change.
class ButtonBase : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    // Checkable buttons read as check boxes, exclusive ones as radio buttons.
    QAccessible::Role accessibleRole() const override;
    QString accessibleLabel() const override { return text(); }
    void addAccessibleState(QAccessible::State &state) const override;
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString &action) override;

    // A busy button shows a progress circle in place of its icon and ignores clicks.
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }

protected:
    explicit ButtonBase(QWidget *parent);
    const ThemeData &theme() const;
    void paintInk(QPainter &painter, const QPainterPath &shape, const QColor &color) const;
    void paintBusyCircle(QPainter &painter, const QRectF &rect, const QColor &color) const;

    bool hitButton(const QPoint &pos) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ThemeLookup _theme;
    Ripple _ripple;
    SpinnerClock _spinner;
    bool _busy = false;
};

class Button : public ButtonBase {
    Q_OBJECT
public:
    enum class Variant { Filled, Tonal, Outlined, Text };

    Button(Variant variant, const QString &text, QWidget *parent = nullptr);

    void setIconName(const QString &name);
    QString iconName() const { return _icon; }
    Variant variant() const { return _variant; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const ButtonStyle &style() const;
    QFont labelFont() const;
    bool hasLeading() const { return !_icon.isEmpty() || isBusy(); }

    Variant _variant;
    QString _icon;
    CachedValue<QSize, const ThemeData *, QString, bool> _sizeHint;
};

class IconButton : public ButtonBase {
    Q_OBJECT
public:
    enum class Variant { Standard, Filled, Tonal };

    // `label` names the action for screen readers and the tooltip.
    IconButton(const QString &iconName, const QString &label, QWidget *parent = nullptr);

    void setVariant(Variant variant);
    void setIconName(const QString &name);
    void setIconStyle(IconStyle style);
    void setMirrored(bool mirrored);
    // Empty picker: the variant's colour.
    void setColor(ColorPicker picker);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const IconButtonStyle &style() const;

    QString _icon;
    Variant _variant = Variant::Standard;
    IconStyle _style = IconStyle::Filled;
    bool _mirrored = false;
    ColorPicker _color;
};

class ExtendedFab : public ButtonBase {
    Q_OBJECT
public:
    ExtendedFab(const QString &iconName, const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::vector<Shadow> shadows() const;
    QRectF surface() const;
    QFont labelFont() const;

    QString _icon;
    SoftShadow _shadow;
    CachedValue<QSize, const ThemeData *, QString> _sizeHint;
};

} // namespace platform::widgets
