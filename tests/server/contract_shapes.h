#pragma once

// The shapes the client's strict decoders accept, written once: a key is present with its type
// unless marked otherwise, integers must be JSON integers, extra keys are ignored.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace nestara::test::contract {

using Json = nlohmann::ordered_json;

enum class Kind { Integer, Number, Text, Boolean, NotNull, Array, Object };
enum class Presence {
    Required, // present, not null
    Optional, // may be absent or null
};

struct Member;
using Shape = std::vector<Member>;

struct Member {
    std::string key;
    Kind kind;
    Presence presence = Presence::Required;
    const Shape *elements = nullptr; // for arrays of objects, and for objects
    Kind elementKind = Kind::Object; // for arrays of scalars
};

extern const Shape kLogin, kUser, kProfile, kCity, kBarrierOption, kCenter, kBenefit, kArticle, kStory, kOffer,
    kMarketItem, kPlan, kCalculation, kJourney, kJourneyStage, kClubCard;

// Every way `value` fails the shape, as readable paths ("actions[2].target: ..."); empty when it fits.
std::vector<std::string> violations(const Json &value, const Shape &shape, const std::string &path = "$");
// Each element of an array must fit the shape.
std::vector<std::string> arrayViolations(const Json &value, const Shape &shape, const std::string &path = "$");

} // namespace nestara::test::contract
