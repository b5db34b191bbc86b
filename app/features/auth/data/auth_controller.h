#pragma once

#include "platform/page/action.h"
#include "platform/state/container.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>

namespace nestara {

// The signed-in state: true while a token is stored. Read from the store once, then changed only
// by login and logout.
class AuthController : public platform::state::Notifier<bool> {
public:
    // Stores the token before the state turns true; returns whether the user is new.
    QCoro::Task<bool> login(QString phone);
    // Forgets the token and turns the state false at once; the task ends when the token has left
    // the disk as well, and fails with StorageError when it could not.
    QCoro::Task<> logout();

protected:
    bool build(platform::state::Ref &ref) override;
};

extern const platform::state::NotifierProvider<AuthController> authControllerProvider;

// The window's one sign-out, for the family page's row and a rejected token alike. A failure to
// remove the token from disk is shown at the bottom of the window: the page that asked is gone by
// then. Defined by the composition root, which knows the window.
extern const platform::state::Provider<QPointer<platform::page::Action>> signOutProvider;

} // namespace nestara
