/*
 * Builds the JSON objects sent to the client from the domain types, with snake_case keys. Json is
 * nlohmann's ordered_json, so keys come out in the order written here. A braced list becomes an
 * object because each entry is a pair that starts with a string; an entry of another shape would
 * turn the whole list into an array. Nested lists go through arrayOf, which picks the toJson
 * overload for the element type, so a benefit or a service looks the same wherever it appears.
 */
#include "server/api/json_codec.h"

namespace nestara::server {

namespace {

// Keeps the key in the object when a value is missing, as null. Presence is what is tested, not
// the value: a distance of 0 stays 0 and only an empty optional becomes null. Both branches are
// wrapped in Json because the conditional needs one common type.
template <typename T>
Json orNull(const std::optional<T> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

Json toJson(const City &city)
{
    return {{"id", city.id}, {"name", city.name}, {"province", city.province}, {"lat", city.lat}, {"lng", city.lng}};
}

Json toJson(const ServiceCenter &c)
{
    return {{"id", c.id},
            {"category", c.category},
            {"name", c.name},
            {"address", c.address},
            {"phone", c.phone},
            {"lat", c.lat},
            {"lng", c.lng},
            {"description", c.description},
            {"price_level", c.priceLevel},
            {"rating", c.rating},
            {"verified", c.verified},
            {"distance_km", orNull(c.distanceKm)}};
}

Json toJson(const Benefit &b)
{
    return {{"id", b.id},
            {"title", b.title},
            {"kind", b.kind},
            {"organization", b.organization},
            {"description", b.description},
            {"how_to_apply", b.howToApply},
            {"link", b.link},
            {"monthly_value", b.monthlyValue},
            {"one_time_value", b.oneTimeValue}};
}

Json toJson(const Article &a)
{
    return {{"id", a.id},          {"section", a.section}, {"stage", orNull(a.stage)},          {"title", a.title},
            {"summary", a.summary}, {"body", a.body},       {"read_minutes", a.readMinutes}};
}

Json toJson(const Story &s)
{
    return {{"id", s.id},     {"author_alias", s.authorAlias},       {"topic", s.topic}, {"title", s.title},
            {"body", s.body}, {"children_count", s.childrenCount}, {"likes", s.likes}};
}

Json toJson(const ClubOffer &o)
{
    return {{"id", o.id},
            {"partner", o.partner},
            {"category", o.category},
            {"title", o.title},
            {"description", o.description},
            {"discount_percent", o.discountPercent},
            {"min_children", o.minChildren}};
}

Json toJson(const MarketItem &m)
{
    return {{"id", m.id},         {"city_id", m.cityId},         {"title", m.title}, {"description", m.description},
            {"category", m.category}, {"condition", m.condition}, {"mode", m.mode},   {"price", m.price},
            {"contact", m.contact}};
}

// Of the profile's fields only the city may be null; the others are written as they stand.
Json toJson(const FamilyProfile &p)
{
    return {{"city_id", orNull(p.cityId)},
            {"marital_status", p.maritalStatus},
            {"stage", p.stage},
            {"children_count", p.childrenCount},
            {"monthly_income", p.monthlyIncome},
            {"housing_status", p.housingStatus},
            {"monthly_housing_cost", p.monthlyHousingCost},
            {"father_employment", p.fatherEmployment},
            {"mother_employment", p.motherEmployment},
            {"has_insurance", p.hasInsurance}};
}

Json toJson(const User &u)
{
    return {{"id", u.id}, {"phone", u.phone}, {"name", orNull(u.name)}, {"gender", orNull(u.gender)}};
}

Json toJson(const ActionStep &step)
{
    return {{"title", step.title}, {"detail", step.detail}, {"target", orNull(step.target)}};
}

// The request id is not part of Plan, so the caller hands it in, and it is sent beside the plan's
// lists.
Json planToJson(Id requestId, const Plan &plan)
{
    // Starts as an explicit array because a default Json is null: a plan without barriers must
    // give [] and not null. Barriers are built by hand, sending the key and the title, as no
    // toJson overload takes a BarrierOption.
    Json barriers = Json::array();
    for (const BarrierOption &barrier : plan.barriers)
        barriers.push_back({{"key", barrier.key}, {"title", barrier.title}});
    return {{"request_id", requestId},
            {"barriers", barriers},
            {"benefits", arrayOf(plan.benefits)},
            {"services", arrayOf(plan.services)},
            {"offers", arrayOf(plan.offers)},
            {"stories", arrayOf(plan.stories)},
            {"articles", arrayOf(plan.articles)},
            {"actions", arrayOf(plan.actions)},
            {"disclaimer", plan.disclaimer}};
}

// The share is the one key whose JSON type varies: the computed value, or a dash as text. A
// computed share of 0 is still sent as 0, since the test is for presence.
Json toJson(const CalculationResult &r)
{
    Json lines = Json::array();
    for (const CostLine &line : r.lines)
        lines.push_back({{"title", line.title}, {"monthly", line.monthly}});
    // Without an income the share cannot be computed; the client shows the text it gets.
    const Json share = r.shareOfIncomePercent ? Json(*r.shareOfIncomePercent) : Json("—");
    return {{"gross_monthly_cost", r.grossMonthlyCost},
            {"support_monthly_value", r.supportMonthlyValue},
            {"net_monthly_cost", r.netMonthlyCost},
            {"share_of_income_percent", share},
            {"lines", lines},
            {"one_time_costs", r.oneTimeCosts},
            {"one_time_support", r.oneTimeSupport},
            {"tips", r.tips},
            {"benefits", arrayOf(r.benefits)}};
}

} // namespace nestara::server
