#include "app/shared/widgets/theme_preparation.h"

#include "app/core/theme/app_palette.h"
#include "app/core/theme/theme_cache.h"
#include "app/shared/widgets/decor.h"

#include "platform/widgets/idle_work.h"
#include "platform/widgets/paint.h"
#include "platform/widgets/theme_preparation.h"

#include <QPointer>
#include <QWidget>

namespace nestara {

namespace {

// Long enough for the first screen and its replies to have been shown.
constexpr std::chrono::milliseconds kStartAfter{2000};

void prepareGradientPanels(const AppStyle &style, qreal ratio)
{
    for (LinearGradient AppStyle::*gradient : {&AppStyle::heroGradient, &AppStyle::secondGradient, &AppStyle::thirdGradient}) {
        const platform::widgets::Shadow shadow = GradientPanel::shadowFor(style, style.*gradient);
        platform::widgets::SoftShadow::prepare(style.radius, {shadow}, platform::widgets::shadowRoom({shadow}), ratio);
    }
}

} // namespace

void prepareThemesWhenIdle(platform::state::Container &container, QWidget *window)
{
    const std::shared_ptr<ThemeCache> themes = container.read(themeCacheProvider);
    const QPointer<QWidget> target(window);
    // Each part takes a few milliseconds, so an idle moment never delays a frame: the theme is
    // built, then each of its fonts is prepared, then its shadows.
    std::deque<platform::widgets::IdleWork::Task> tasks;
    for (const AppPalette &palette : appPalettes) {
        tasks.push_back([themes, &palette] { themes->of(palette); });
        for (std::size_t part = 0; part < platform::widgets::themePreparationParts(); ++part)
            tasks.push_back([themes, &palette, part, target] {
                if (target)
                    platform::widgets::prepareThemePart(*themes->of(palette)->data(), part, target->devicePixelRatioF());
            });
        tasks.push_back([themes, &palette, target] {
            if (target)
                prepareGradientPanels(themes->of(palette)->style(), target->devicePixelRatioF());
        });
    }
    new platform::widgets::IdleWork(std::move(tasks), kStartAfter, window);
}

} // namespace nestara
