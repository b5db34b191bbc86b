#pragma once

// The review console's pages: Persian, right to left, usable without JavaScript. Every value from
// families reaches a page through a template, escaped, and inside <bdi>, so its direction never
// spills over what surrounds it.

#include "server/console/html_template.h"
#include "server/domain/models.h"
#include "server/domain/moderation.h"

#include <optional>
#include <string>
#include <vector>

namespace nestara::server::console {

enum class Section { Stories, Reports, Listings, Log };

// What every page of a signed-in reviewer shows around its content.
struct Frame {
    std::string reviewer;
    std::string csrf; // the session's token, carried by every form
    Section section = Section::Stories;
    std::optional<std::string> notice;
    bool noticeIsError = false;
};

struct ListingFilter {
    std::optional<Id> cityId;
    std::string text;
};

// A whole document.
std::string signInPage(const std::string &csrf, const std::optional<std::string> &error);
std::string storiesPage(const Frame &frame, const std::vector<Story> &pending, const std::vector<Story> &hidden);
std::string reportsPage(const Frame &frame, const std::vector<ReportedItem> &items);
std::string listingsPage(const Frame &frame, const std::vector<City> &cities, const ListingFilter &filter,
                         const std::vector<ListingRecord> &listings);
std::string logPage(const Frame &frame, const std::vector<LogEntry> &entries);
// A page that only says something (a refusal, a failure).
std::string messagePage(const std::string &title, const std::string &sentence);

} // namespace nestara::server::console
