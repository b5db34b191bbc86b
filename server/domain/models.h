#pragma once

// The service's own records. Plain values; the JSON forms the client reads are in api/json_codec.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nestara::server {

using Id = std::int64_t;

struct City {
    Id id = 0;
    std::string name;
    std::string province;
    double lat = 0;
    double lng = 0;
    double costIndex = 1.0;     // living cost relative to the national average
    std::int64_t typicalRent = 0; // monthly rent of a family flat, toman
};

struct ServiceCenter {
    Id id = 0;
    Id cityId = 0;
    std::string category;
    std::string name;
    std::string address;
    std::string phone;
    double lat = 0;
    double lng = 0;
    std::string description;
    int priceLevel = 1;
    double rating = 0;
    bool verified = false;
    std::optional<double> distanceKm; // filled per request, relative to a city centre
};

// Where a centre came from in a directory package (HSDS): the service at a location is the centre.
struct HsdsKeys {
    std::string serviceAtLocation; // the centre's own key
    std::string service;
    std::string location;
    std::string organization;
    std::string organizationName;

    bool operator==(const HsdsKeys &) const = default;
};

// A centre as a directory import writes it; `preferredId` is kept when no other centre has it.
struct DirectoryEntry {
    ServiceCenter center;
    HsdsKeys keys;
    std::optional<Id> preferredId;
    std::int64_t updatedAt = 0; // Unix seconds of the last import that changed it
};

// Who may claim a benefit. An empty field places no condition.
struct EligibilityRule {
    std::vector<std::string> maritalStatuses;
    int minChildren = 0;
    std::optional<int> maxChildren;
    std::int64_t maxMonthlyIncome = 0; // 0: no income ceiling
    std::vector<std::string> housingStatuses;
    std::vector<std::string> stages;
    std::optional<bool> hasInsurance;
    std::vector<std::string> motherEmployments;
};

struct Benefit {
    Id id = 0;
    std::string key; // stable name used by journey stages
    std::string title;
    std::string kind;
    std::string organization;
    std::string description;
    std::string howToApply;
    std::string link;
    std::int64_t monthlyValue = 0;
    std::int64_t oneTimeValue = 0;
    std::vector<std::string> barriers;
    EligibilityRule rule;
};

struct Article {
    Id id = 0;
    std::string section;
    std::optional<std::string> stage;
    std::string title;
    std::string summary;
    std::string body;
    int readMinutes = 1;
};

struct Story {
    Id id = 0;
    std::string authorAlias;
    std::string topic;
    std::string title;
    std::string body;
    int childrenCount = 0;
    std::int64_t likes = 0;
};

struct ClubOffer {
    Id id = 0;
    std::string partner;
    std::string category;
    std::string title;
    std::string description;
    int discountPercent = 0;
    int minChildren = 0;
    std::optional<Id> cityId; // none: valid in every city
};

struct MarketItem {
    Id id = 0;
    Id cityId = 0;
    std::string title;
    std::string description;
    std::string category;
    std::string condition;
    std::string mode;
    std::int64_t price = 0;
    std::string contact;
};

// A barrier a family can name, with what the solver needs to recognise and answer it.
struct BarrierOption {
    std::string key;
    std::string title;
    std::vector<std::string> keywords;         // Persian words that reveal it in a concern
    std::vector<std::string> serviceCategories; // centres that help with it
    std::string storyTopic;
    std::string learnSection;
    // The plan step that answers it; the target is a location inside the application.
    std::string stepTitle;
    std::string stepDetail;
    std::string stepTarget;
};

struct JourneyStage {
    std::string key;
    int order = 0;
    std::string title;
    std::string description;
    std::vector<std::string> checklist;
    std::vector<std::string> serviceCategories;
    std::vector<std::string> benefitKeys;
};

struct FamilyProfile {
    std::optional<Id> cityId;
    std::string maritalStatus;
    std::string stage;
    std::int64_t childrenCount = 0;
    std::int64_t monthlyIncome = 0;
    std::string housingStatus;
    std::int64_t monthlyHousingCost = 0;
    std::string fatherEmployment;
    std::string motherEmployment;
    bool hasInsurance = false;

    bool operator==(const FamilyProfile &) const = default;
};

struct User {
    Id id = 0;
    std::string phone;
    std::optional<std::string> name;
    std::optional<std::string> gender;
    std::string verifyCode;
};

} // namespace nestara::server
