/*
 * Translates between the service's JSON and the sign-in types, checking replies strictly before a
 * value reaches the callers. Requests go out through the shared client, with bodies built from
 * named strings. For login the status chooses the reading: 202 becomes a code challenge, 200 a
 * session. A reply that breaks the expected shape or ranges ends the task with an exception
 * instead of a half-filled result.
 */
#include "app/features/auth/data/auth_repository.h"

#include "app/core/network/api_providers.h"

namespace nestara {

using platform::json::Json;

namespace {

constexpr int kShortestCode = 4;
constexpr int kLongestCode = 10;

LoginResult signedIn(const Json &reply)
{
    const Json &object = platform::json::requireObject(reply);
    LoginResult result;
    result.token = QString::fromStdString(platform::json::requireString(object, "access_token"));
    result.isNew = platform::json::requireBool(object, "is_new_user");
    return result;
}

// Both ends are inclusive and the upper one is a day, 86400 seconds. The lower one is the
// caller's: 0 is refused for "expires_in", whose least is 1, but accepted for "resend_after",
// where it means that another code may be asked for at once.
std::chrono::seconds seconds(const Json &object, std::string_view key, std::int64_t least)
{
    const std::int64_t value = platform::json::requireInt(object, key);
    if (value < least || value > 24 * 3600)
        throw platform::json::DecodeError("member \"" + std::string(key) + "\": out of range");
    return std::chrono::seconds(value);
}

CodeChallenge codeSent(const Json &reply)
{
    const Json &object = platform::json::requireObject(reply);
    if (!platform::json::requireBool(object, "code_sent"))
        throw platform::json::DecodeError("member \"code_sent\": expected true");
    const std::int64_t length = platform::json::requireInt(object, "code_length");
    // Checked while still 64 bits wide, so the cast to int below cannot change the value. Lengths
    // 4 and 10 pass, 3 and 11 throw.
    if (length < kShortestCode || length > kLongestCode)
        throw platform::json::DecodeError("member \"code_length\": out of range");
    return CodeChallenge{static_cast<int>(length), seconds(object, "expires_in", 1), seconds(object, "resend_after", 0)};
}

Json bodyOf(std::initializer_list<std::pair<const char *, QString>> members)
{
    Json body = Json::object();
    for (const auto &[key, value] : members)
        body[key] = value.toStdString();
    return body;
}

} // namespace

QCoro::Task<LoginStart> AuthRepository::login(QString phone)
{
    auto sending = _client->post(QStringLiteral("/auth/login"), bodyOf({{"phone", phone}}));
    const ApiResponse response = co_await std::move(sending);
    if (response.status == 202)
        co_return codeSent(response.body);
    if (response.status != 200)
        throw platform::json::DecodeError("unexpected status " + std::to_string(response.status));
    co_return signedIn(response.body);
}

QCoro::Task<LoginResult> AuthRepository::verify(QString phone, QString code)
{
    auto sending = _client->post(QStringLiteral("/auth/verify"), bodyOf({{"phone", phone}, {"code", code}}));
    const ApiResponse response = co_await std::move(sending);
    co_return signedIn(response.body);
}

QCoro::Task<> AuthRepository::updateName(QString name, std::optional<QString> gender)
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    // Without a value the member is left out altogether; a present but empty string is still sent,
    // as "".
    if (gender)
        body["gender"] = gender->toStdString();
    auto sending = _client->patch(QStringLiteral("/me"), std::move(body));
    co_await std::move(sending);
}

const platform::state::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider{
    "authRepository",
    [](platform::state::Ref &ref) { return std::make_shared<AuthRepository>(ref.watch(apiClientProvider)); }};

} // namespace nestara
