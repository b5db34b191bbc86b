#pragma once

#include "app/core/page/page.h"
#include "app/features/solver/presentation/solved_plan.h"

#include <QDate>

#include <optional>

namespace nestara {

class PlanDocument;

// The personal plan the solver received: summary, numbered steps, what goes with them, the
// feedback question, and the plan as a PDF or on paper.
class PlanPage : public Page {
    Q_OBJECT
public:
    explicit PlanPage(const PageContext &context, QWidget *parent = nullptr);

    const FamilyPlan &plan() const { return _solved.plan; }

private:
    static SolvedPlan solvedFrom(const platform::router::RouteMatch &match);
    void addSteps();
    void addOptionalSections();
    void addFeedback();
    void addPaperActions();
    void savePdf();
    void print();
    PlanDocument document() const;

    SolvedPlan _solved;
    QDate _madeOn;
};

} // namespace nestara
