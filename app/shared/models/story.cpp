/*
 * Reads stories from the service's JSON, writes a draft as the body to submit, and turns topic
 * keys into labels.
 */
#include "app/shared/models/story.h"

#include "app/shared/models/json_text.h"

namespace nestara {

namespace pj = platform::json;

Story Story::fromJson(const pj::Json &json)
{
    Story s;
    s._id = pj::requireInt(json, "id");
    s._authorAlias = requireText(json, "author_alias");
    s._topic = requireText(json, "topic");
    s._title = requireText(json, "title");
    s._body = requireText(json, "body");
    // The result is dropped on purpose: the call is there to throw, so a story without a whole
    // number here is refused.
    pj::requireInt(json, "children_count"); // checked, not kept
    s._likes = pj::requireInt(json, "likes");
    return s;
}

pj::Json StoryDraft::toJson() const
{
    // All four keys are written, even when their text is empty.
    pj::Json json = pj::Json::object();
    json["author_alias"] = jsonText(authorAlias);
    json["topic"] = jsonText(topic);
    json["title"] = jsonText(title);
    json["body"] = jsonText(body);
    return json;
}

QString storyTopicLabel(const QString &key)
{
    for (const StoryTopic &topic : storyTopics)
        if (key == QLatin1String(topic.key))
            return QString::fromUtf8(topic.label);
    return key;
}

} // namespace nestara
