#pragma once

#include "app/core/page/page.h"

#include <optional>

namespace platform::widgets {
class Button;
class TextField;
} // namespace platform::widgets

namespace nestara {

class BarrierSelection;

// The family writes its concern, picks barriers, and asks for a personal plan.
class SolverPage : public Page {
    Q_OBJECT
public:
    explicit SolverPage(const PageContext &context, QWidget *parent = nullptr);

protected:
    void queryChanged() override;

private:
    // The reminder when there is nothing to ask about, else the request.
    void requestPlan();
    // A "barrier" in the route that differs from the route's last one is added to the selection;
    // keys chosen earlier stay.
    void preselectFrom(const platform::router::RouteMatch &match);

    platform::widgets::TextField *_concern;
    BarrierSelection *_selection;
    Action *_solve;
    std::optional<QString> _routeBarrier;
};

} // namespace nestara
