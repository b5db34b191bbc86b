#pragma once

// Where the keyboard focus is inside a widget tree, kept across a rebuild of that tree (a list that
// reloads): the control at the same place of the new tree takes the focus, or, when that one is gone
// or hidden, the nearest control around that place. Places are named by class, object name and
// position among like siblings, so only trees built the same way match.

#include <QString>

#include <vector>

class QWidget;

namespace platform::widgets {

class FocusPath {
public:
    // Where the focus is inside `root`; empty when it is elsewhere.
    static FocusPath of(const QWidget *root);

    bool isEmpty() const { return _steps.empty(); }
    // Gives the focus to the matching control of `root` (or the nearest one); false when nothing
    // there takes the focus.
    bool restoreIn(QWidget *root) const;

    // A control the keyboard reaches with Tab, shown and enabled inside `root`.
    static bool isTabStop(const QWidget *widget, const QWidget *root);
    // The first tab stop inside `root` in Tab order, or nullptr.
    static QWidget *firstTabStop(QWidget *root);

private:
    struct Step {
        QString className;
        QString objectName;
        int index; // among the siblings of the same class and name
    };
    std::vector<Step> _steps;
};

} // namespace platform::widgets
