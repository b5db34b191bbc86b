#pragma once

// The data a fresh database starts with: real cities and hand-written Persian content.

#include "server/domain/models.h"

#include <vector>

namespace nestara::server::seed {

struct Catalogue {
    std::vector<City> cities;
    std::vector<BarrierOption> barriers;
    std::vector<DirectoryEntry> directory; // the centres, written through the directory import
    std::vector<Benefit> benefits;
    std::vector<Article> articles;
    std::vector<Story> stories; // approved, with their starting like counts
    std::vector<ClubOffer> clubOffers;
    std::vector<JourneyStage> journeyStages;
    std::vector<MarketItem> marketItems;
};

// Each part lives in its own source file.
std::vector<City> cities();
std::vector<BarrierOption> barriers();
// The centres of the HSDS package built into the program (server/seed/directory).
std::vector<DirectoryEntry> directory(const std::vector<City> &cities);
std::vector<Benefit> benefits();
std::vector<Article> articles();
std::vector<Story> stories();
std::vector<ClubOffer> clubOffers();
std::vector<JourneyStage> journeyStages();
std::vector<MarketItem> marketItems();

Catalogue catalogue();

} // namespace nestara::server::seed
