/*
 * Stores the service directory in two joined tables: the centres themselves and, for each, the
 * keys it has in the directory package. Writing compares a package with the stored rows by
 * service_at_location key, then inserts, updates, skips or removes. Reading joins both tables, so
 * a centre without a keys row does not appear until addDirectoryKeys has given it one. Pages are
 * counted in services, not in centres.
 */
#include "server/storage/directory_rows.h"

#include "server/directory/uuid.h"
#include "server/storage/store_rows.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace nestara::server {

namespace {

const char *const kCenterSources = R"sql(
CREATE TABLE IF NOT EXISTS center_sources (
    center_id BIGINT PRIMARY KEY REFERENCES centers(id) ON DELETE CASCADE,
    service_at_location_id TEXT NOT NULL UNIQUE, service_id TEXT NOT NULL, location_id TEXT NOT NULL,
    organization_id TEXT NOT NULL, organization_name TEXT NOT NULL, updated_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS center_sources_by_service ON center_sources(service_id);
)sql";

// The column order is a contract with readEntry, which takes the centre from the front and the
// keys and time from indexes 12 to 17.
constexpr const char *kEntryColumns =
    "SELECT c.id, c.city_id, c.category, c.name, c.address, c.phone, c.lat, c.lng, c.description, c.price_level, "
    "c.rating, c.verified, s.service_at_location_id, s.service_id, s.location_id, s.organization_id, "
    "s.organization_name, s.updated_at FROM centers c JOIN center_sources s ON s.center_id = c.id";
constexpr const char *kInsertCenter =
    "INSERT INTO centers (id, city_id, category, name, address, phone, lat, lng, description, price_level, rating, "
    "verified) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";
// The id is ?1 here although it stands last in the text, so that writeCenter can bind the same
// argument order for insert and update. The two source statements follow the same pattern.
constexpr const char *kUpdateCenter =
    "UPDATE centers SET city_id = ?2, category = ?3, name = ?4, address = ?5, phone = ?6, lat = ?7, lng = ?8, "
    "description = ?9, price_level = ?10, rating = ?11, verified = ?12 WHERE id = ?1";
constexpr const char *kInsertSource =
    "INSERT INTO center_sources (center_id, service_at_location_id, service_id, location_id, organization_id, "
    "organization_name, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr const char *kUpdateSource =
    "UPDATE center_sources SET service_at_location_id = ?2, service_id = ?3, location_id = ?4, organization_id = ?5, "
    "organization_name = ?6, updated_at = ?7 WHERE center_id = ?1";

DirectoryEntry readEntry(const SqlRow &row)
{
    DirectoryEntry entry;
    entry.center = rows::readCenter(row);
    entry.keys = HsdsKeys{row.text(12), row.text(13), row.text(14), row.text(15), row.text(16)};
    entry.updatedAt = row.integer(17);
    return entry;
}

// Leaves out the id, since a package entry is matched by key and may carry a different number than
// the stored centre.
bool sameCenter(const ServiceCenter &a, const ServiceCenter &b)
{
    return a.cityId == b.cityId && a.category == b.category && a.name == b.name && a.address == b.address &&
           a.phone == b.phone && a.lat == b.lat && a.lng == b.lng && a.description == b.description &&
           a.priceLevel == b.priceLevel && a.rating == b.rating && a.verified == b.verified;
}

void writeCenter(const SqlConnection &db, const char *sql, Id id, const ServiceCenter &c)
{
    db.execute(sql, id, c.cityId, c.category, c.name, c.address, c.phone, c.lat, c.lng, c.description, c.priceLevel,
               c.rating, c.verified);
}

void writeSource(const SqlConnection &db, const char *sql, Id id, const HsdsKeys &k, std::int64_t now)
{
    db.execute(sql, id, k.serviceAtLocation, k.service, k.location, k.organization, k.organizationName, now);
}

// The keys a centre of a database older than the directory gets: the ones the shipped sample
// package was exported with, so that database and a new one hold the same directory.
HsdsKeys legacyKeys(Id id, const std::string &name)
{
    const std::string centre = "centre " + std::to_string(id);
    return HsdsKeys{directory::nestaraUuid(centre + " service_at_location"), directory::nestaraUuid(centre + " service"),
                    directory::nestaraUuid(centre + " location"), directory::nestaraUuid(centre + " organization"), name};
}

// Escapes the LIKE wildcards and the escape character itself, so they match literally, and lowers
// ASCII letters only: "50%_A" becomes "%50\%\_a%". The query must name the backslash in ESCAPE.
std::string likePattern(const std::string &text)
{
    std::string pattern = "%";
    for (const char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return pattern + "%";
}

// The WHERE text of a query's filters with their values in order; only fixed text varies.
struct Filter {
    std::string where;
    SqlParams params;
    int count = 0;

    // Adds the value and returns its numbered placeholder, ?1 for the first. Values must be added
    // through here only, or the numbers and the parameters drift apart.
    template <typename Value>
    std::string next(const Value &value)
    {
        params.add(value);
        return "?" + std::to_string(++count);
    }
    void add(const std::string &condition) { where += (where.empty() ? " WHERE " : " AND ") + condition; }
};

Filter filterOf(const DirectoryQuery &query)
{
    Filter filter;
    if (query.category)
        filter.add("c.category = " + filter.next(*query.category));
    if (query.modifiedAfter)
        filter.add("s.updated_at > " + filter.next(*query.modifiedAfter));
    if (query.search) {
        // One placeholder used twice, so the pattern is bound once for both columns.
        const std::string pattern = filter.next(likePattern(*query.search));
        filter.add("(LOWER(c.name) LIKE " + pattern + " ESCAPE '\\' OR LOWER(c.description) LIKE " + pattern +
                   " ESCAPE '\\')");
    }
    return filter;
}

} // namespace

// Can be run again: centres that already have keys are left alone. An empty centers table receives
// the sample; otherwise only the missing keys rows are added.
void addDirectoryKeys(const SqlConnection &db, const std::vector<DirectoryEntry> &sample, std::int64_t now)
{
    db.executeScript(kCenterSources);
    if (!db.query("SELECT 1 FROM centers LIMIT 1").first()) {
        writeDirectory(db, sample, false, now);
        return;
    }
    const SqlResult unkeyed = db.query("SELECT id, name FROM centers WHERE id NOT IN "
                                       "(SELECT center_id FROM center_sources) ORDER BY id");
    for (const SqlRow &row : unkeyed.rows())
        writeSource(db, kInsertSource, row.integer(0), legacyKeys(row.integer(0), row.text(1)), now);
}

// Matches entries to stored centres by service_at_location, which must be unique within the
// package, as the table allows each only once. Without prune, stored centres absent from the
// package stay.
DirectoryCounts writeDirectory(const SqlConnection &db, const std::vector<DirectoryEntry> &entries, bool prune,
                               std::int64_t now)
{
    std::unordered_map<std::string, DirectoryEntry> existing;
    for (DirectoryEntry &entry : readDirectory(db))
        existing.emplace(entry.keys.serviceAtLocation, std::move(entry));
    DirectoryCounts counts;
    // Removed first, so the numbers they free can go to the package's own centres.
    if (prune) {
        std::unordered_set<std::string> kept;
        for (const DirectoryEntry &entry : entries)
            kept.insert(entry.keys.serviceAtLocation);
        for (auto old = existing.begin(); old != existing.end();) {
            if (kept.contains(old->first)) {
                ++old;
                continue;
            }
            // The keys row refers to the centre, so it goes first.
            db.execute("DELETE FROM center_sources WHERE center_id = ?1", old->second.center.id);
            db.execute("DELETE FROM centers WHERE id = ?1", old->second.center.id);
            ++counts.removed;
            old = existing.erase(old);
        }
    }
    std::unordered_set<Id> taken;
    Id nextId = 1;
    // Reads ids from centers alone, so a centre without keys still blocks its number. With ids 1,
    // 2 and 5 stored, nextId becomes 6.
    const SqlResult ids = db.query("SELECT id FROM centers");
    for (const SqlRow &row : ids.rows()) {
        taken.insert(row.integer(0));
        nextId = std::max(nextId, row.integer(0) + 1);
    }

    for (const DirectoryEntry &entry : entries) {
        const auto found = existing.find(entry.keys.serviceAtLocation);
        if (found != existing.end()) {
            const DirectoryEntry &old = found->second;
            // An unchanged entry is not written, so its updated_at stays and modifiedAfter queries
            // do not report it again.
            if (sameCenter(old.center, entry.center) && old.keys == entry.keys) {
                ++counts.unchanged;
                continue;
            }
            // The stored id is kept, whatever the entry prefers, so references to the centre stay
            // valid.
            writeCenter(db, kUpdateCenter, old.center.id, entry.center);
            writeSource(db, kUpdateSource, old.center.id, entry.keys, now);
            ++counts.changed;
            continue;
        }
        // A preferred number is used only if free. With 1, 2 and 5 taken, preferring 3 gets 3,
        // while preferring 5 gets 6.
        const Id id = entry.preferredId && !taken.contains(*entry.preferredId) ? *entry.preferredId : nextId;
        taken.insert(id);
        // Keeps nextId above every taken number: after a preferred 9 is used, it becomes 10.
        nextId = std::max(nextId, id + 1);
        writeCenter(db, kInsertCenter, id, entry.center);
        writeSource(db, kInsertSource, id, entry.keys, now);
        ++counts.added;
    }
    return counts;
}

std::vector<DirectoryEntry> readDirectory(const SqlConnection &db)
{
    return db.query(std::string(kEntryColumns) + " ORDER BY c.id").collect(readEntry);
}

// Finds the page's service ids first, then loads their centres, so a service with several centres
// is never split between pages.
DirectoryPage readDirectoryPage(const SqlConnection &db, const DirectoryQuery &query)
{
    const std::string from = " FROM centers c JOIN center_sources s ON s.center_id = c.id";
    Filter filter = filterOf(query);
    DirectoryPage page;
    // Must run before limit and offset are added, while the parameters match the WHERE text alone.
    page.totalServices = static_cast<std::size_t>(
        db.run("SELECT COUNT(DISTINCT s.service_id)" + from + filter.where, filter.params).first()->integer(0));
    const std::string limit = filter.next(static_cast<std::int64_t>(query.perPage));
    // Pages count from 1: page 3 with 20 per page skips 40 services.
    const std::string offset = filter.next(static_cast<std::int64_t>((query.page - 1) * query.perPage));
    const auto services =
        db.run("SELECT DISTINCT s.service_id" + from + filter.where + " ORDER BY s.service_id LIMIT " + limit +
                   " OFFSET " + offset,
               filter.params)
            .rows();
    // Past the last page the total is still returned, and the IN list below is never empty.
    if (services.empty())
        return page;
    // A fresh Filter restarts numbering at ?1 for the second query. The query's own filters are
    // not applied again, so a service that matched through one centre comes with all its centres.
    Filter ofServices;
    std::string list;
    for (const SqlRow &row : services)
        list += (list.empty() ? "" : ", ") + ofServices.next(row.text(0));
    // Sorted by service id as in the page query, which keeps the centres of one service together.
    page.entries = db.run(std::string(kEntryColumns) + " WHERE s.service_id IN (" + list +
                              ") ORDER BY s.service_id, c.id",
                          ofServices.params)
                       .collect(readEntry);
    return page;
}

// An unknown service id gives an empty list.
std::vector<DirectoryEntry> readDirectoryService(const SqlConnection &db, const std::string &serviceId)
{
    return db.query(std::string(kEntryColumns) + " WHERE s.service_id = ?1 ORDER BY c.id", serviceId).collect(readEntry);
}

} // namespace nestara::server
