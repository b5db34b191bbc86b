/*
 * Records the focused widget as a chain of steps from a root and later follows that chain in
 * another tree. of() climbs from the focus to the root, and restoreIn() descends as far as the
 * steps match, then backs out until some level offers a tab stop. Both count siblings through
 * likeChildren(), so an index means the same thing when saved and when restored.
 */
#include "platform/widgets/focus_path.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace platform::widgets {
namespace {

bool sameKind(const QWidget *widget, const QString &className, const QString &objectName)
{
    return QLatin1String(widget->metaObject()->className()) == className && widget->objectName() == objectName;
}

QList<QWidget *> likeChildren(const QWidget *parent, const QString &className, const QString &objectName)
{
    QList<QWidget *> found;
    for (QWidget *child : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (sameKind(child, className, objectName))
            found << child;
    return found;
}

} // namespace

FocusPath FocusPath::of(const QWidget *root)
{
    FocusPath path;
    QWidget *focused = QApplication::focusWidget();
    if (!root || !focused || focused == root || !root->isAncestorOf(focused))
        return path;
    for (QWidget *w = focused; w != root; w = w->parentWidget()) {
        const QString className = QLatin1String(w->metaObject()->className());
        // The index counts only siblings of the same class and object name, so adding an unrelated
        // sibling does not shift it.
        const int index = int(likeChildren(w->parentWidget(), className, w->objectName()).indexOf(w));
        path._steps.push_back({className, w->objectName(), index});
    }
    // Collected from the focus upwards, but restoreIn() needs them from the root down.
    std::reverse(path._steps.begin(), path._steps.end());
    return path;
}

bool FocusPath::restoreIn(QWidget *root) const
{
    if (!root || isEmpty())
        return false;
    std::vector<QWidget *> matched{root};
    for (const Step &step : _steps) {
        const QList<QWidget *> like = likeChildren(matched.back(), step.className, step.objectName);
        // A missing step ends the descent but keeps the ancestors found so far. If the third row
        // is gone, the search goes on from the list that held it.
        if (step.index < 0 || step.index >= like.size())
            break;
        matched.push_back(like[step.index]);
    }
    // The deepest match that takes the focus itself or holds a control that does.
    for (auto it = matched.rbegin(); it != matched.rend(); ++it) {
        // The root never counts as its own tab stop, so at that level only its descendants are
        // tried.
        QWidget *target = isTabStop(*it, root) ? *it : firstTabStop(*it);
        if (target) {
            target->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

bool FocusPath::isTabStop(const QWidget *widget, const QWidget *root)
{
    return widget != root && root->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()
           && widget->isEnabled() && widget->isVisibleTo(root);
}

QWidget *FocusPath::firstTabStop(QWidget *root)
{
    if (!root)
        return nullptr;
    // Qt's focus chain is a ring through the whole window. The walk ends on returning to root, and
    // isTabStop() drops widgets outside it.
    for (QWidget *w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain())
        if (isTabStop(w, root))
            return w;
    return nullptr;
}

} // namespace platform::widgets
