#pragma once

#include "platform/state/container.h"

#include <qcoro/qcorotask.h>

#include <QString>

namespace nestara {

// The signed-in state: true while a token is stored. Read from the store once, then changed only
// by login and logout.
class AuthController : public platform::state::Notifier<bool> {
public:
    // Stores the token before the state turns true; returns whether the user is new.
    QCoro::Task<bool> login(QString phone);
    // Removes the token, then turns the state false.
    QCoro::Task<> logout();

protected:
    bool build(platform::state::Ref &ref) override;
};

extern const platform::state::NotifierProvider<AuthController> authControllerProvider;

} // namespace nestara
