#include "app/features/auth/data/auth_repository.h"

#include "app/core/network/api_providers.h"

namespace nestara {

using platform::json::Json;

QCoro::Task<LoginResult> AuthRepository::login(QString phone)
{
    Json body = Json::object();
    body["phone"] = phone.toStdString();
    const ApiResponse response = co_await _client->post(QStringLiteral("/auth/login"), body);
    const Json &object = platform::json::requireObject(response.body);
    LoginResult result;
    result.token = QString::fromStdString(platform::json::requireString(object, "access_token"));
    result.isNew = platform::json::requireBool(object, "is_new_user");
    co_return result;
}

QCoro::Task<> AuthRepository::updateName(QString name, std::optional<QString> gender)
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    if (gender)
        body["gender"] = gender->toStdString();
    co_await _client->patch(QStringLiteral("/me"), body);
}

const platform::state::Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider{
    "authRepository",
    [](platform::state::Ref &ref) { return std::make_shared<AuthRepository>(ref.watch(apiClientProvider)); }};

} // namespace nestara
