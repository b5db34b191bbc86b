/*
 * Collects every part of the seed content into one Catalogue; the cities come first because the
 * directory is built from them.
 */
#include "server/seed/seed_catalogue.h"

namespace nestara::server::seed {

Catalogue catalogue()
{
    Catalogue c;
    c.cities = cities();
    c.barriers = barriers();
    c.directory = directory(c.cities);
    c.benefits = benefits();
    c.articles = articles();
    c.stories = stories();
    c.clubOffers = clubOffers();
    c.journeyStages = journeyStages();
    c.marketItems = marketItems();
    return c;
}

} // namespace nestara::server::seed
