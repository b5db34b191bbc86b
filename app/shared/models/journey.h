#pragma once

#include "app/shared/models/article.h"
#include "app/shared/models/benefit.h"
#include "app/shared/models/service_center.h"

#include "platform/json/strict_json.h"

#include <QString>

#include <optional>
#include <vector>

namespace nestara {

// One row of the journey map: a stage as the map lists it.
class JourneyStageSummary {
public:
    // Throws platform::json::DecodeError. `order` may be text or a number and is kept as printed.
    static JourneyStageSummary fromJson(const platform::json::Json &json);

    // Opens the stage (one path segment of its address).
    const QString &key() const { return _key; }
    const QString &order() const { return _order; }
    const QString &title() const { return _title; }
    const QString &description() const { return _description; }

    bool operator==(const JourneyStageSummary &) const = default;

private:
    JourneyStageSummary() = default;

    QString _key;
    QString _order;
    QString _title;
    QString _description;
};

// The family's journey: its stages in display order and the one the family is in now.
class Journey {
public:
    // Throws platform::json::DecodeError; one bad stage fails the whole journey. `current` may be
    // text, null or absent.
    static Journey fromJson(const platform::json::Json &json);

    const std::vector<JourneyStageSummary> &stages() const { return _stages; }
    // The key of the present stage; none when the service names none.
    const std::optional<QString> &current() const { return _current; }

    bool operator==(const Journey &) const = default;

private:
    Journey() = default;

    std::vector<JourneyStageSummary> _stages;
    std::optional<QString> _current;
};

// One stage of the journey in full: what to do and what helps.
class JourneyStage {
public:
    // Throws platform::json::DecodeError; one bad element of any list fails the whole stage.
    // `title` may be text, null or absent (read as empty).
    static JourneyStage fromJson(const platform::json::Json &json);

    const QString &title() const { return _title; }
    const QString &description() const { return _description; }
    const std::vector<QString> &checklist() const { return _checklist; }
    const std::vector<Article> &articles() const { return _articles; }
    const std::vector<ServiceCenter> &services() const { return _services; }
    const std::vector<Benefit> &benefits() const { return _benefits; }

    bool operator==(const JourneyStage &) const = default;

private:
    JourneyStage() = default;

    QString _title;
    QString _description;
    std::vector<QString> _checklist;
    std::vector<Article> _articles;
    std::vector<ServiceCenter> _services;
    std::vector<Benefit> _benefits;
};

} // namespace nestara
