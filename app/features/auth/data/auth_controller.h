#pragma once

#include "app/features/auth/data/auth_repository.h"

#include "platform/page/action.h"
#include "platform/state/container.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>

#include <variant>

namespace nestara {

struct SignedIn {
    bool isNew = false;
};

// Where a sign-in stands once the number was sent: signed in, or waiting for the code sent by SMS.
using SignInStep = std::variant<SignedIn, CodeChallenge>;

// The signed-in state: true while a token is stored. Read from the store once, then changed only
// by login and logout.
class AuthController : public platform::state::Notifier<bool> {
public:
    // Sends the number. When the service signs in at once, stores the token before the state turns
    // true; otherwise returns the code it asks for, and nothing changes until verify().
    QCoro::Task<SignInStep> login(QString phone);
    // Proves the number with the code (Latin digits); stores the token as login does and returns
    // whether the user is new.
    QCoro::Task<bool> verify(QString phone, QString code);
    // Forgets the token and turns the state false at once; the task ends when the token has left
    // the disk as well, and fails with StorageError when it could not.
    QCoro::Task<> logout();

protected:
    bool build(platform::state::Ref &ref) override;

private:
    QCoro::Task<> keep(LoginResult result);
};

extern const platform::state::NotifierProvider<AuthController> authControllerProvider;

// The window's one sign-out, for the family page's row and a rejected token alike. A failure to
// remove the token from disk is shown at the bottom of the window: the page that asked is gone by
// then. Defined by the composition root, which knows the window.
extern const platform::state::Provider<QPointer<platform::page::Action>> signOutProvider;

} // namespace nestara
