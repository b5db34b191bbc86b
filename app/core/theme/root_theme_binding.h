#pragma once

#include "app/core/theme/app_theme.h"

#include "platform/state/container.h"

#include <QObject>

#include <chrono>
#include <memory>

class QWidget;

namespace nestara {

// Keeps the root view dressed in the theme the root theming rule picks from the chosen palette
// and the system's light or dark setting. A change of look repaints the whole tree, cross-faded
// from the old one.
class RootThemeBinding : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFadeDuration{200};

    // Lives as long as `root`, its parent.
    RootThemeBinding(platform::state::Container &container, QWidget *root);

    const std::shared_ptr<const AppTheme> &current() const { return _current; }

private:
    void refresh();

    platform::state::Container &_container;
    QWidget *_root;
    std::shared_ptr<const AppTheme> _current;
};

} // namespace nestara
