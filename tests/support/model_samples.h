#pragma once

// Valid replies of the service, one per model, for tests to decode and to mutate.

#include "platform/json/strict_json.h"

#include <cstdint>

namespace nestara::test::samples {

using platform::json::Json;

Json profile();
Json city(int id = 1, const char *name = "تهران");
Json serviceCenter();
Json benefit();
Json marketItem();
Json story();
// The same story as its author sees it: rejected, with a reason.
Json ownStory();
// marketItem() as its author sees it: published, without a reason.
Json ownListing();
Json article();
Json clubOffer();
Json barrierOption();
Json actionStep();
Json plan();
Json userRecord();
Json calculationResult();
// A calculation with these monthly costs: one cost line, one tip and one entitled benefit.
Json calculationResultWith(std::int64_t gross, std::int64_t support);
Json journey();
Json journeyStage();
Json clubCard();

} // namespace nestara::test::samples
