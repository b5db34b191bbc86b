/*
 * Decodes a family plan and names the feedback sent about it. FamilyPlan::fromJson reads the
 * members in sequence and passes each list to its element type's decoder, so the rules for a
 * benefit or an article are those of its own class. The first failing read throws, and the partly
 * filled plan is lost.
 */
#include "app/shared/models/family_plan.h"

#include "app/shared/models/json_text.h"

namespace nestara {

namespace pj = platform::json;

ActionStep ActionStep::fromJson(const pj::Json &json)
{
    ActionStep step;
    step._title = requireText(json, "title");
    step._detail = requireText(json, "detail");
    // Null and absent both leave the target empty, which marks a step that opens nothing.
    step._target = optionalText(json, "target");
    return step;
}

FamilyPlan FamilyPlan::fromJson(const pj::Json &json)
{
    FamilyPlan plan;
    plan._requestId = pj::requireInt(json, "request_id");
    // Barriers arrive as objects but are reduced to their titles; the lambda reads no other
    // member.
    plan._barriers = pj::listOf<QString>(pj::requireArrayMember(json, "barriers"),
                                         [](const pj::Json &barrier) { return requireText(barrier, "title"); });
    plan._benefits = pj::listOf<Benefit>(pj::requireArrayMember(json, "benefits"), &Benefit::fromJson);
    plan._services = pj::listOf<ServiceCenter>(pj::requireArrayMember(json, "services"), &ServiceCenter::fromJson);
    plan._offers = pj::listOf<ClubOffer>(pj::requireArrayMember(json, "offers"), &ClubOffer::fromJson);
    plan._stories = pj::listOf<Story>(pj::requireArrayMember(json, "stories"), &Story::fromJson);
    plan._articles = pj::listOf<Article>(pj::requireArrayMember(json, "articles"), &Article::fromJson);
    plan._actions = pj::listOf<ActionStep>(pj::requireArrayMember(json, "actions"), &ActionStep::fromJson);
    plan._disclaimer = requireText(json, "disclaimer");
    return plan;
}

QString feedbackStatusKey(FeedbackStatus status)
{
    switch (status) {
    case FeedbackStatus::FoundService:
        return QStringLiteral("found_service");
    case FeedbackStatus::ReceivedService:
        return QStringLiteral("received_service");
    }
    // Reached only by a value outside the enumerators, since both cases return; it yields a null
    // QString.
    return {};
}

} // namespace nestara
