#pragma once

#include "app/core/page/page.h"

#include <optional>

namespace nestara {

class HomeHeader;
class JourneyProgress;

// The first screen after sign-in: greeting, the way into the solver, the family's journey, the
// family tools and the club. It only watches cached values and navigates; it never shows a
// loading or error state.
class HomePage : public Page {
    Q_OBJECT
public:
    explicit HomePage(const PageContext &context, QWidget *parent = nullptr);

private:
    void showJourney(const std::optional<QString> &stage);

    HomeHeader *_header = nullptr;
    QWidget *_journeySection;
    QWidget *_journeyEntrance = nullptr; // the section with its entrance and the space above it
    JourneyProgress *_journey = nullptr;
};

} // namespace nestara
