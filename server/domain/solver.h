#pragma once

#include "server/domain/models.h"
#include "server/storage/store.h"

#include <optional>
#include <string>
#include <vector>

namespace nestara::server {

struct ActionStep {
    std::string title;
    std::string detail;
    std::optional<std::string> target; // a location inside the application
};

struct Plan {
    std::vector<BarrierOption> barriers;
    std::vector<Benefit> benefits;
    std::vector<ServiceCenter> services;
    std::vector<ClubOffer> offers;
    std::vector<Story> stories;
    std::vector<Article> articles;
    std::vector<ActionStep> actions;
    std::string disclaimer;
};

// Barriers named by key or revealed by their keywords in the concern, in catalogue order.
// Unknown keys are ignored.
std::vector<BarrierOption> recogniseBarriers(const std::vector<BarrierOption> &options, const std::string &message,
                                             const std::vector<std::string> &chosenKeys);

// Turns a concern into a plan from the family's profile and city: a transparent rule set, no
// scoring model. Everything it suggests comes from the catalogue.
class Solver {
public:
    explicit Solver(Store &store) : _store(store) {}

    Plan solve(const std::string &message, const std::vector<std::string> &chosenKeys,
               const std::optional<FamilyProfile> &profile) const;

private:
    Store &_store;
};

} // namespace nestara::server
