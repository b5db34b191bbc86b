/*
 * Ties the signed-in state to the token store by the order of the steps. A sign-in asks the
 * repository, hands the result to keep, and reports back only once the token is written; login
 * stops earlier when the answer is a code challenge, and verify completes that path. Sign-out goes
 * the other way round, with the state first and the disk last. An exception from the repository or
 * the store leaves through the returned task.
 */
#include "app/features/auth/data/auth_controller.h"

#include "app/core/storage/token_storage.h"
#include "app/features/auth/data/auth_repository.h"

namespace nestara {

bool AuthController::build(platform::state::Ref &ref)
{
    return ref.read(tokenStorageProvider)->read().has_value();
}

QCoro::Task<SignInStep> AuthController::login(QString phone)
{
    // The coroutine holds its own pointer, so the repository stays alive across the wait below.
    const auto repository = ref().read(authRepositoryProvider);
    auto sending = repository->login(std::move(phone));
    LoginStart start = co_await std::move(sending);
    if (auto *challenge = std::get_if<CodeChallenge>(&start))
        co_return *challenge;
    auto &result = std::get<LoginResult>(start);
    // Read before the result is moved into keep.
    const bool isNew = result.isNew;
    auto keeping = keep(std::move(result));
    co_await std::move(keeping);
    co_return SignedIn{isNew};
}

QCoro::Task<bool> AuthController::verify(QString phone, QString code)
{
    const auto repository = ref().read(authRepositoryProvider);
    auto sending = repository->verify(std::move(phone), std::move(code));
    LoginResult result = co_await std::move(sending);
    const bool isNew = result.isNew;
    auto keeping = keep(std::move(result));
    co_await std::move(keeping);
    co_return isNew;
}

QCoro::Task<> AuthController::keep(LoginResult result)
{
    const auto storage = ref().read(tokenStorageProvider);
    auto writing = storage->write(result.token);
    co_await std::move(writing);
    // Reached only after a completed write: if writing throws, the state stays as it was.
    setState(true);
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
