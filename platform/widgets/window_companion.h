#pragma once

#include <QObject>
#include <QWidget>

namespace platform::widgets {

// The one object of type `T` that a window keeps for the widgets inside it (made on first use, a
// child of the window, so it ends with it). `T` is constructed from the window.
template <typename T>
T &windowCompanion(QWidget *window)
{
    for (QObject *child : window->children())
        if (auto *companion = dynamic_cast<T *>(child))
            return *companion;
    return *new T(window);
}

} // namespace platform::widgets
