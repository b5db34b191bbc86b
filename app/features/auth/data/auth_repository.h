#pragma once

#include "app/core/network/api_client.h"

#include "platform/state/container.h"

#include <memory>
#include <optional>

namespace nestara {

struct LoginResult {
    bool isNew = false;
    QString token;
};

// Sign-in and the user's name on the service.
class AuthRepository {
public:
    explicit AuthRepository(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    // POST /auth/login. Throws DecodeError unless the reply holds a text "access_token" and a
    // boolean "is_new_user".
    QCoro::Task<LoginResult> login(QString phone);
    // PATCH /me; "gender" is sent only when given.
    QCoro::Task<> updateName(QString name, std::optional<QString> gender);

private:
    std::shared_ptr<ApiClient> _client;
};

extern const platform::state::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;

} // namespace nestara
