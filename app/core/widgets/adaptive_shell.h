#pragma once

#include "platform/router/router.h"
#include "platform/state/container.h"
#include "platform/widgets/navigation.h"

#include <QPointer>
#include <QWidget>

namespace nestara {

// Frames the five branches: a navigation rail from 840 logical pixels up, a floating bottom bar
// below. Choosing the destination already shown returns its branch to its root path.
class AdaptiveShell : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideBreakpoint = 840;

    AdaptiveShell(platform::state::Container &container, platform::router::NavigationShell &shell, QWidget *parent = nullptr);

    bool isWide() const { return _wide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void go(int index);
    void applyLayout(bool wide);
    void syncSelection();

    platform::state::Container &_container;
    platform::router::NavigationShell &_shell;
    QWidget *_content;
    platform::widgets::NavigationRail *_rail;
    QWidget *_divider;
    QWidget *_barFrame;
    platform::widgets::NavigationBar *_bar;
    bool _wide = true;
    bool _laidOut = false;
};

} // namespace nestara
