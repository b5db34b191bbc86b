#pragma once

// A question the user answers before something that cannot be undone: a bottom sheet with a
// title, a message, and the action's button beside the cancel button at the end edge.

#include <QString>

#include <functional>

class QWidget;

namespace platform::widgets {

class BottomSheet;

struct ConfirmTexts {
    QString title;
    QString message;
    QString confirm; // names the action ("delete"), never a bare "yes"
    QString cancel;
};

// Opens the question over `anchor`'s window with the focus on cancel. The action's button closes
// the sheet and calls `onConfirm`; cancel, Escape and a click outside close it with nothing done.
BottomSheet *confirmInSheet(QWidget *anchor, const ConfirmTexts &texts, std::function<void()> onConfirm);

} // namespace platform::widgets
