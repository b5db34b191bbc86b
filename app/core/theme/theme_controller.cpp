/*
 * Holds the chosen palette id as state, starting from the stored preference or "auto" when none is
 * stored.
 */
#include "app/core/theme/theme_controller.h"

#include "app/core/storage/preferences_store.h"

namespace nestara {

QString ThemeController::build(platform::state::Ref &ref)
{
    return ref.watch(preferencesProvider)->getString(kThemeIdKey).value_or(kAutoThemeId);
}

QCoro::Task<> ThemeController::select(QString id)
{
    const auto store = ref().read(preferencesProvider);
    // Copies `id` into the state first, because the write below moves it away.
    setState(id);
    co_await store->setString(kThemeIdKey, std::move(id));
}

const platform::state::NotifierProvider<ThemeController> themeControllerProvider{"themeController"};

} // namespace nestara
