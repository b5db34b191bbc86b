#pragma once

#include "app/core/page/page.h"

namespace nestara {

class JourneyStageView;

// One stage of the journey: its to-do list (ticks kept while the page is open), then its articles,
// nearby services and benefits. The title is the stage's, once the service has sent it.
class JourneyStagePage : public Page {
    Q_OBJECT
public:
    explicit JourneyStagePage(const PageContext &context, QWidget *parent = nullptr);

    QString stageKey() const;
    JourneyStageView *stageView() const { return _view; }

private:
    JourneyStageView *_view;
};

} // namespace nestara
