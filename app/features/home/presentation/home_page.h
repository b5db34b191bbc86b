#pragma once

#include "app/core/page/page.h"

#include <optional>

namespace nestara {

class EntranceColumn;
class HomeHeader;
class JourneyProgress;
struct HomeMetrics;

// The first screen after sign-in: greeting, the way into the solver, the family's journey, the
// family tools and the club. It only watches cached values and navigates; it never shows a
// loading or error state.
class HomePage : public Page {
    Q_OBJECT
public:
    explicit HomePage(const PageContext &context, QWidget *parent = nullptr);

private:
    void addBelowTheFold(EntranceColumn *column, int gap, const HomeMetrics &metrics);
    // Shows the journey at the family's stage, or hides it while no profile is held.
    void showJourney();

    HomeHeader *_header = nullptr;
    std::optional<QString> _stage; // of the profile held
    QWidget *_journeySection = nullptr;
    QWidget *_journeyEntrance = nullptr; // the section with its entrance and the space above it
    JourneyProgress *_journey = nullptr;
};

} // namespace nestara
