#pragma once

#include "app/core/page/page.h"
#include "app/features/content/journey/journey_cards.h"

#include <QPointer>
#include <QStringList>

namespace nestara {

class JourneyStage;

// One stage of the journey: its to-do list (ticks kept while the page is open), then its articles,
// nearby services and benefits. The title is the stage's, once the service has sent it.
class JourneyStagePage : public Page {
    Q_OBJECT
public:
    explicit JourneyStagePage(const PageContext &context, QWidget *parent = nullptr);

    QString stageKey() const;
    // The stage's to-do list once a reply has come; null before.
    Checklist *checklist() const { return _checklist; }

private:
    QWidget *stage(const JourneyStage &stage);

    // Kept across reloads of the same stage, so ticks survive a retry; gone with the content it
    // sat in when the view went through loading (the family's values were forgotten).
    QPointer<Checklist> _checklist;
    QStringList _checklistItems;
};

} // namespace nestara
