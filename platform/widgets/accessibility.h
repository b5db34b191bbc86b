#pragma once

// Painted controls describe themselves to assistive technology through this interface: a control
// derives from AccessibleControl and the kit's accessibility factory exposes it with its role,
// name, value, state and actions.

#include <QAccessible>
#include <QString>
#include <QStringList>

class QWidget;

namespace platform::widgets {

class AccessibleControl {
public:
    virtual ~AccessibleControl() = default;

    virtual QAccessible::Role accessibleRole() const = 0;
    // Name used when the widget has no explicit accessibleName.
    virtual QString accessibleLabel() const { return {}; }
    virtual QString accessibleValue() const { return {}; }
    virtual void addAccessibleState(QAccessible::State &) const {}
    // Action names from QAccessibleActionInterface (pressAction(), toggleAction(), ...).
    virtual QStringList accessibleActions() const { return {}; }
    virtual void doAccessibleAction(const QString &) {}

protected:
    // Call from the control's constructor: installs the kit's factory once per process.
    static void registerAccessibility();
};

// Tells assistive technology that a painted control's state or value changed.
void notifyAccessibleStateChanged(QWidget *widget);
void notifyAccessibleValueChanged(QWidget *widget);

} // namespace platform::widgets
