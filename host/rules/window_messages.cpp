/*
 * Holds the host window's decisions as plain functions: a message number becomes an action, and
 * the object count becomes cleanup steps.
 */
#include "host/rules/window_messages.h"

namespace nestara::host {

BaseMessageAction baseMessageAction(unsigned message)
{
    switch (message) {
    case messages::kDestroy:
        return BaseMessageAction::Closed;
    case messages::kSize:
        return BaseMessageAction::ResizeContent;
    case messages::kActivate:
        return BaseMessageAction::FocusContent;
    case messages::kDpiChanged:
        return BaseMessageAction::MoveToSuggestedRect;
    case messages::kColorizationChanged:
        return BaseMessageAction::ApplyDarkMode;
    default:
        // kClose and kFontChange have no case above, so they end here too.
        return BaseMessageAction::Default;
    }
}

ClosedSteps closedSteps(int liveWindowObjects, bool quitWhenClosed)
{
    // Counts window objects, not native windows: while a second object lives, the class stays
    // registered.
    return {.unregisterClass = liveWindowObjects == 0, .postQuit = quitWhenClosed};
}

bool reloadsSystemFonts(unsigned message, bool hasViewController)
{
    return message == messages::kFontChange && hasViewController;
}

} // namespace nestara::host
