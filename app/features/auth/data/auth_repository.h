#pragma once

#include "app/core/network/api_client.h"

#include "platform/state/container.h"

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

namespace nestara {

struct LoginResult {
    bool isNew = false;
    QString token;
};

// The service asks for proof of the number: a code of `codeLength` digits was sent by SMS.
struct CodeChallenge {
    int codeLength = 6;
    std::chrono::seconds expiresIn{0};
    std::chrono::seconds resendAfter{0};
};

// What a number brings back: a session at once, or a code to prove it.
using LoginStart = std::variant<LoginResult, CodeChallenge>;

// Sign-in and the user's name on the service.
class AuthRepository {
public:
    explicit AuthRepository(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    // POST /auth/login. A 200 must hold a text "access_token" and a boolean "is_new_user"; a 202
    // "code_sent": true with the code's length and times; anything else throws DecodeError.
    QCoro::Task<LoginStart> login(QString phone);
    // POST /auth/verify with the code in Latin digits; the reply is read as a 200 of login.
    QCoro::Task<LoginResult> verify(QString phone, QString code);
    // PATCH /me; "gender" is sent only when given.
    QCoro::Task<> updateName(QString name, std::optional<QString> gender);

private:
    std::shared_ptr<ApiClient> _client;
};

extern const platform::state::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;

} // namespace nestara
