#pragma once

#include "app/shared/models/article.h"
#include "app/shared/models/benefit.h"
#include "app/shared/models/club_offer.h"
#include "app/shared/models/service_center.h"
#include "app/shared/models/story.h"

#include "platform/json/strict_json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace nestara {

// One suggested step of a plan. `target` is an in-app location (path and optional query) the step
// opens; none opens nothing.
class ActionStep {
public:
    // Throws platform::json::DecodeError. `target` may be text, null or absent.
    static ActionStep fromJson(const platform::json::Json &json);

    const QString &title() const { return _title; }
    const QString &detail() const { return _detail; }
    const std::optional<QString> &target() const { return _target; }

    bool operator==(const ActionStep &) const = default;

private:
    ActionStep() = default;

    QString _title;
    QString _detail;
    std::optional<QString> _target;
};

// The personal action plan the service makes from a concern and the chosen barriers.
class FamilyPlan {
public:
    // Throws platform::json::DecodeError; every key is required and one bad element of any list
    // fails the whole plan.
    static FamilyPlan fromJson(const platform::json::Json &json);

    std::int64_t requestId() const { return _requestId; }
    // The titles of the barriers the service recognised.
    const std::vector<QString> &barriers() const { return _barriers; }
    const std::vector<Benefit> &benefits() const { return _benefits; }
    const std::vector<ServiceCenter> &services() const { return _services; }
    const std::vector<ClubOffer> &offers() const { return _offers; }
    const std::vector<Story> &stories() const { return _stories; }
    const std::vector<Article> &articles() const { return _articles; }
    const std::vector<ActionStep> &actions() const { return _actions; }
    const QString &disclaimer() const { return _disclaimer; }

    bool operator==(const FamilyPlan &) const = default;

private:
    FamilyPlan() = default;

    std::int64_t _requestId = 0;
    std::vector<QString> _barriers;
    std::vector<Benefit> _benefits;
    std::vector<ServiceCenter> _services;
    std::vector<ClubOffer> _offers;
    std::vector<Story> _stories;
    std::vector<Article> _articles;
    std::vector<ActionStep> _actions;
    QString _disclaimer;
};

// How the family reports back on a plan.
enum class FeedbackStatus { FoundService, ReceivedService };

// The key the service expects: "found_service" or "received_service".
QString feedbackStatusKey(FeedbackStatus status);

} // namespace nestara
