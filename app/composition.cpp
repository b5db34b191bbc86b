// The application's composition root: the providers that tie the layers together and so may know
// every feature. `core` declares them; only this file defines them.

#include "app/core/config/app_config.h"
#include "app/core/network/api_providers.h"
#include "app/core/network/error_message.h"
#include "app/core/router/app_router.h"
#include "app/core/session/session_scope.h"
#include "app/core/storage/preferences_store.h"
#include "app/core/storage/reply_cache.h"
#include "app/core/storage/token_storage.h"
#include "app/features/auth/data/auth_controller.h"
#include "app/routes.h"

#include "platform/page/action.h"
#include "platform/widgets/snack_bar.h"

namespace nestara {

using platform::router::Router;

namespace {

// A failure of work nobody waits for, shown at the bottom of the window.
void showInWindow(const std::weak_ptr<Router> &router, const QString &message)
{
    if (const auto shown = router.lock(); shown && shown->view())
        platform::widgets::SnackBarHost::of(shown->view())->show(message);
}

// The family is signed out on this run whatever happens; what can fail is the disk keeping it so.
QString signOutFailureMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const StorageError &) {
        return messages::kSignOutNotSaved;
    } catch (...) {
        return errorMessage(std::current_exception());
    }
}

} // namespace

const platform::state::Provider<std::shared_ptr<Router>> routerProvider{
    "router", [](platform::state::Ref &ref) {
        auto &container = ref.container();
        // The refresh signal: read once, then copied from every change of the signed-in state.
        auto signedIn = std::make_shared<bool>(ref.read(authControllerProvider));
        auto router = std::make_shared<Router>(appRouterConfig(container, [signedIn] { return *signedIn; }));
        Router *raw = router.get();
        container.listen(authControllerProvider, raw, [&container, raw, signedIn](bool value) {
            if (*signedIn == value)
                return;
            *signedIn = value;
            // The family's values go before any page of the new state can read them, from disk as
            // well as from memory: the next family on this computer sees nothing of them.
            container.reset(signedInScope);
            if (!value)
                container.read(replyCacheProvider)->clear();
            raw->refresh();
        });
        return router;
    }};

const platform::state::Provider<QPointer<platform::page::Action>> signOutProvider{
    "signOut", [](platform::state::Ref &ref) {
        auto &container = ref.container();
        // The action ends with the container, so a late 401 after the window closed reaches nothing.
        return QPointer<platform::page::Action>(new platform::page::Action(
            container.timerContext(),
            [&container](platform::page::ActionScope &scope) -> QCoro::Task<> {
                auto signingOut = container.act(authControllerProvider, [](AuthController &auth) { return auth.logout(); });
                co_await scope(std::move(signingOut));
            },
            [router = std::weak_ptr<Router>(ref.read(routerProvider))](std::exception_ptr error) {
                showInWindow(router, signOutFailureMessage(error));
            }));
    }};

const platform::state::Provider<std::shared_ptr<ApiClient>> apiClientProvider{
    "apiClient", [](platform::state::Ref &ref) {
        const auto storage = ref.watch(tokenStorageProvider);
        const AppConfig config = ref.read(appConfigProvider);
        // One sign-out however many requests come back 401 together.
        const QPointer<platform::page::Action> signOut = ref.read(signOutProvider);
        return std::make_shared<ApiClient>(
            config.apiBaseUrl(), [storage] { return storage->read(); },
            [signOut] {
                // Not awaited: the failing request reaches its caller at once.
                if (signOut)
                    signOut->trigger();
            },
            ApiClient::Options{}, ref.watch(replyCacheProvider));
    }};

} // namespace nestara
