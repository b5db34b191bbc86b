#include "app/features/auth/data/auth_controller.h"

#include "app/core/storage/token_storage.h"
#include "app/features/auth/data/auth_repository.h"

namespace nestara {

bool AuthController::build(platform::state::Ref &ref)
{
    return ref.read(tokenStorageProvider)->read().has_value();
}

QCoro::Task<bool> AuthController::login(QString phone)
{
    const auto repository = ref().read(authRepositoryProvider);
    const auto storage = ref().read(tokenStorageProvider);
    const LoginResult result = co_await repository->login(std::move(phone));
    co_await storage->write(result.token);
    setState(true);
    co_return result.isNew;
}

QCoro::Task<> AuthController::logout()
{
    const auto storage = ref().read(tokenStorageProvider);
    // The disk's part can take a tenth of a second on a busy disk; nothing of the family may be
    // shown or held meanwhile.
    auto clearing = storage->clear();
    setState(false);
    co_await std::move(clearing);
}

const platform::state::NotifierProvider<AuthController> authControllerProvider{"authController"};

} // namespace nestara
