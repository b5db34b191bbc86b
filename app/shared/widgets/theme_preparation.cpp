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
    std::deque<platform::widgets::IdleWork::Task> tasks;
    for (const AppPalette &palette : appPalettes)
        tasks.push_back([themes, &palette, window = QPointer<QWidget>(window)] {
            if (!window)
                return;
            const std::shared_ptr<const AppTheme> theme = themes->of(palette);
            const qreal ratio = window->devicePixelRatioF();
            platform::widgets::prepareTheme(*theme->data(), ratio);
            prepareGradientPanels(theme->style(), ratio);
        });
    new platform::widgets::IdleWork(std::move(tasks), kStartAfter, window);
}

} // namespace nestara
