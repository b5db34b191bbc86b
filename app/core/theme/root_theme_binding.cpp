/*
 * Reads the palette id and the system's dark setting when either reports a change, and re-themes
 * the root widget only if that leads to a different theme object.
 */
#include "app/core/theme/root_theme_binding.h"

#include "app/core/theme/root_theme.h"
#include "app/core/theme/system_dark_mode.h"
#include "app/core/theme/theme_controller.h"

#include "platform/widgets/snapshot_fade.h"
#include "platform/widgets/theme_scope.h"

#include <QWidget>

namespace nestara {

RootThemeBinding::RootThemeBinding(platform::state::Container &container, QWidget *root)
    : QObject(root), _container(container), _root(root)
{
    setObjectName(QStringLiteral("rootThemeBinding"));
    _container.listen(themeControllerProvider, this, [this](const QString &) { refresh(); });
    _container.listen(systemDarkModeProvider, this, [this](bool) { refresh(); });
}

void RootThemeBinding::refresh()
{
    const QString themeId = _container.read(themeControllerProvider);
    const bool systemDark = _container.read(systemDarkModeProvider);
    const RootThemes themes = rootThemes(*_container.read(themeCacheProvider), themeId);
    const auto &next = themes.effective(systemDark);
    // Compares pointers, not contents, so a rebuilt but equal theme would count as a change.
    if (next == _current)
        return;
    // The first theme has nothing to fade from; later fades start before `apply`, while the root
    // still wears the old look.
    if (_current)
        platform::widgets::SnapshotFade::start(_root, kFadeDuration);
    _current = next;
    platform::widgets::ThemeScope::apply(_root, _current->data());
}

} // namespace nestara
