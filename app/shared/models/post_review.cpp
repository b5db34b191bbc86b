/*
 * Turns the service's review JSON into a state and a reason, gives each state its Persian label,
 * and writes a family's report as a JSON body. An unknown state fails the whole decode, while a
 * blank reason simply counts as none.
 */
#include "app/shared/models/post_review.h"

#include "app/shared/models/json_text.h"

namespace nestara {

namespace pj = platform::json;

PostReview PostReview::fromJson(const pj::Json &json)
{
    const std::string state = pj::requireString(json, "state");
    PostReview review;
    if (state == "pending")
        review.state = PostState::Pending;
    else if (state == "approved" || state == "published")
        review.state = PostState::Published;
    else if (state == "rejected")
        review.state = PostState::Rejected;
    else if (state == "hidden")
        review.state = PostState::Hidden;
    else
        throw pj::DecodeError("unknown post state: " + state);
    // An empty reason is no reason: nothing to show under the chip.
    if (auto reason = optionalText(json, "reason"); reason && !reason->trimmed().isEmpty())
        review.reason = reason->trimmed();
    return review;
}

QString postStateLabel(PostState state)
{
    switch (state) {
    case PostState::Pending:
        return QStringLiteral("در انتظار بررسی");
    case PostState::Published:
        return QStringLiteral("منتشر شده");
    case PostState::Rejected:
        return QStringLiteral("رد شده");
    case PostState::Hidden:
        return QStringLiteral("پنهان شده");
    }
    // Reached only by a value outside the four enumerators. With no default case, compilers can
    // warn when a new state has no label.
    return {};
}

pj::Json ReportDraft::toJson() const
{
    pj::Json json = pj::Json::object();
    json["category"] = jsonText(category);
    // Nothing is trimmed here: the caller must have done so, or a comment of spaces goes out as
    // text.
    if (!comment.isEmpty())
        json["comment"] = jsonText(comment);
    return json;
}

} // namespace nestara
