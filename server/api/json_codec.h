#pragma once

// The JSON forms the client decodes strictly: every key present, integers as JSON integers,
// texts never null unless the client allows it.

#include "server/domain/calculator.h"
#include "server/domain/models.h"
#include "server/domain/solver.h"

#include <nlohmann/json.hpp>

namespace nestara::server {

using Json = nlohmann::ordered_json;

Json toJson(const City &city);
Json toJson(const ServiceCenter &center);
Json toJson(const Benefit &benefit);
Json toJson(const Article &article);
Json toJson(const Story &story);
Json toJson(const ClubOffer &offer);
Json toJson(const MarketItem &item);
Json toJson(const FamilyProfile &profile);
Json toJson(const User &user);
Json toJson(const ActionStep &step);
Json planToJson(Id requestId, const Plan &plan);
Json toJson(const CalculationResult &result);

template <typename T>
Json arrayOf(const std::vector<T> &items)
{
    Json array = Json::array();
    for (const T &item : items)
        array.push_back(toJson(item));
    return array;
}

} // namespace nestara::server
