/*
 * Bridges painted controls to Qt's accessibility system. Once registerAccessibility() has
 * installed the factory, Qt's request for a widget's interface reaches controlFactory(), which
 * wraps widgets that are also AccessibleControls. The wrapper asks the control for role, label,
 * value, state and actions on each query and leaves the rest to QAccessibleWidget.
 */
#include "platform/widgets/accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace platform::widgets {
namespace {

class ControlAccessible final : public QAccessibleWidget {
public:
    ControlAccessible(QWidget *widget, AccessibleControl *control)
        : QAccessibleWidget(widget, control->accessibleRole()), _control(control)
    {
    }

    // Asked afresh each time, so a control may change its role after the interface was built.
    QAccessible::Role role() const override { return _control->accessibleRole(); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            // An accessibleName set on the widget wins over the control's own label.
            return widget()->accessibleName().isEmpty() ? _control->accessibleLabel() : widget()->accessibleName();
        case QAccessible::Value:
            return _control->accessibleValue();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The base state, such as focus or disabled, is filled in first, so the control can add to
        // it or override it.
        _control->addAccessibleState(s);
        return s;
    }

    QStringList actionNames() const override { return _control->accessibleActions() + QAccessibleWidget::actionNames(); }

    void doAction(const QString &name) override
    {
        // Names the control does not list go to the base class, whose actions actionNames() also
        // offers.
        if (_control->accessibleActions().contains(name))
            _control->doAccessibleAction(name);
        else
            QAccessibleWidget::doAction(name);
    }

private:
    AccessibleControl *_control;
};

QAccessibleInterface *controlFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    auto *control = dynamic_cast<AccessibleControl *>(object);
    // Null lets Qt go on to its other factories, so ordinary widgets keep their usual interface.
    return widget && control ? new ControlAccessible(widget, control) : nullptr;
}

} // namespace

void AccessibleControl::registerAccessibility()
{
    // A local static runs its initialiser on the first call only, however many controls are
    // constructed.
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void notifyAccessibleStateChanged(QWidget *widget)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleStateChangeEvent event(widget, QAccessible::State{});
    QAccessible::updateAccessibility(&event);
}

void notifyAccessibleValueChanged(QWidget *widget)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(widget, QVariant());
    QAccessible::updateAccessibility(&event);
}

} // namespace platform::widgets
