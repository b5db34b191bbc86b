/*
 * Decodes the journey at two depths: Journey holds short stage summaries and the current key,
 * while JourneyStage holds one stage with its checklist, articles, services and benefits. Nested
 * lists go through their element types' decoders.
 */
#include "app/shared/models/journey.h"

#include "app/shared/models/json_text.h"

namespace nestara {

namespace pj = platform::json;

JourneyStageSummary JourneyStageSummary::fromJson(const pj::Json &json)
{
    JourneyStageSummary stage;
    stage._key = requireText(json, "key");
    // An order sent as the number 3 is kept as the text "3", so comparing two orders compares
    // text.
    stage._order = requirePrintable(json, "order");
    stage._title = requireText(json, "title");
    stage._description = requireText(json, "description");
    return stage;
}

Journey Journey::fromJson(const pj::Json &json)
{
    Journey journey;
    journey._stages = pj::listOf<JourneyStageSummary>(pj::requireArrayMember(json, "stages"), &JourneyStageSummary::fromJson);
    // Not matched against the stage keys, so callers must allow for a key that no listed stage
    // has.
    journey._current = optionalText(json, "current");
    return journey;
}

JourneyStage JourneyStage::fromJson(const pj::Json &json)
{
    JourneyStage stage;
    // A missing or null title becomes empty text, but a reply that is not an object still fails.
    stage._title = optionalText(pj::requireObject(json), "title").value_or(QString());
    stage._description = requireText(json, "description");
    stage._checklist = requireTextList(json, "checklist");
    stage._articles = pj::listOf<Article>(pj::requireArrayMember(json, "articles"), &Article::fromJson);
    stage._services = pj::listOf<ServiceCenter>(pj::requireArrayMember(json, "services"), &ServiceCenter::fromJson);
    stage._benefits = pj::listOf<Benefit>(pj::requireArrayMember(json, "benefits"), &Benefit::fromJson);
    return stage;
}

} // namespace nestara
