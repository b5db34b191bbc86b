#pragma once

#include "app/core/page/page.h"
#include "app/features/solver/data/solved_plan.h"

#include <QDate>

#include <optional>

namespace nestara {

// The personal plan the solver received: summary, numbered steps, what goes with them, the
// feedback question, and the plan as a PDF or on paper.
class PlanPage : public Page {
    Q_OBJECT
public:
    explicit PlanPage(const PageContext &context, QWidget *parent = nullptr);

    // The plan shown; none when the page was opened without one.
    const FamilyPlan *plan() const { return _solved ? &_solved->plan : nullptr; }

private:
    std::optional<SolvedPlan> solvedFromRoute() const;
    void addPlan();
    void addSteps();
    void addOptionalSections();
    void addFeedback();
    void addPaperActions();

    std::optional<SolvedPlan> _solved;
    QDate _madeOn;
};

} // namespace nestara
