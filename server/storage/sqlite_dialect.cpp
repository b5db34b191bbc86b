/*
 * Supplies the storage code with what is particular to SQLite: connections to one database file,
 * the schema scripts, the schema version and the id of a new row. SQL goes to a connection as text
 * with parameters and comes back as a set of rows already read, so callers hold no open statement.
 * The dialect itself keeps only the path; whatever carries over from one call to the next, such as
 * the last inserted id, lives in the connection. A sequence of related calls therefore has to pass
 * the same connection throughout.
 */
#include "server/storage/sqlite_dialect.h"

#include "server/storage/sqlite_db.h"

#include <sys/statvfs.h>

#include <filesystem>

namespace nestara::server {

namespace {

// The schema, version by version.
const char *const kTables = R"sql(
CREATE TABLE cities (
    id INTEGER PRIMARY KEY, position INTEGER NOT NULL, name TEXT NOT NULL, province TEXT NOT NULL,
    lat REAL NOT NULL, lng REAL NOT NULL, cost_index REAL NOT NULL, typical_rent INTEGER NOT NULL);
CREATE TABLE users (
    id INTEGER PRIMARY KEY AUTOINCREMENT, phone TEXT NOT NULL UNIQUE, name TEXT, gender TEXT,
    verify_code TEXT NOT NULL, created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE families (
    user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
    city_id INTEGER REFERENCES cities(id), marital_status TEXT NOT NULL, stage TEXT NOT NULL,
    children_count INTEGER NOT NULL, monthly_income INTEGER NOT NULL, housing_status TEXT NOT NULL,
    monthly_housing_cost INTEGER NOT NULL, father_employment TEXT NOT NULL,
    mother_employment TEXT NOT NULL, has_insurance INTEGER NOT NULL,
    updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE barriers (
    key TEXT PRIMARY KEY, position INTEGER NOT NULL, title TEXT NOT NULL, keywords TEXT NOT NULL,
    service_categories TEXT NOT NULL, story_topic TEXT NOT NULL, learn_section TEXT NOT NULL,
    step_title TEXT NOT NULL, step_detail TEXT NOT NULL, step_target TEXT NOT NULL);
CREATE TABLE centers (
    id INTEGER PRIMARY KEY, city_id INTEGER NOT NULL REFERENCES cities(id), category TEXT NOT NULL,
    name TEXT NOT NULL, address TEXT NOT NULL, phone TEXT NOT NULL, lat REAL NOT NULL,
    lng REAL NOT NULL, description TEXT NOT NULL, price_level INTEGER NOT NULL,
    rating REAL NOT NULL, verified INTEGER NOT NULL);
CREATE INDEX centers_by_city ON centers(city_id, category);
CREATE TABLE benefits (
    id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, title TEXT NOT NULL, kind TEXT NOT NULL,
    organization TEXT NOT NULL, description TEXT NOT NULL, how_to_apply TEXT NOT NULL,
    link TEXT NOT NULL, monthly_value INTEGER NOT NULL, one_time_value INTEGER NOT NULL,
    barriers TEXT NOT NULL, rule TEXT NOT NULL);
CREATE TABLE articles (
    id INTEGER PRIMARY KEY, section TEXT NOT NULL, stage TEXT, title TEXT NOT NULL,
    summary TEXT NOT NULL, body TEXT NOT NULL, read_minutes INTEGER NOT NULL);
CREATE TABLE journey_stages (
    key TEXT PRIMARY KEY, position INTEGER NOT NULL, title TEXT NOT NULL,
    description TEXT NOT NULL, checklist TEXT NOT NULL, service_categories TEXT NOT NULL,
    benefit_keys TEXT NOT NULL);
CREATE TABLE club_offers (
    id INTEGER PRIMARY KEY, partner TEXT NOT NULL, category TEXT NOT NULL, title TEXT NOT NULL,
    description TEXT NOT NULL, discount_percent INTEGER NOT NULL, min_children INTEGER NOT NULL,
    city_id INTEGER REFERENCES cities(id));
CREATE TABLE stories (
    id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER REFERENCES users(id),
    author_alias TEXT NOT NULL, topic TEXT NOT NULL, title TEXT NOT NULL, body TEXT NOT NULL,
    children_count INTEGER NOT NULL, base_likes INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL CHECK (status IN ('pending', 'approved', 'rejected')),
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE story_likes (
    story_id INTEGER NOT NULL REFERENCES stories(id) ON DELETE CASCADE,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    PRIMARY KEY (story_id, user_id));
CREATE TABLE market_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER REFERENCES users(id),
    city_id INTEGER NOT NULL REFERENCES cities(id), title TEXT NOT NULL, description TEXT NOT NULL,
    category TEXT NOT NULL, condition TEXT NOT NULL, mode TEXT NOT NULL, price INTEGER NOT NULL,
    contact TEXT NOT NULL, created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE plan_requests (
    id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id),
    message TEXT NOT NULL, barriers TEXT NOT NULL, plan TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE plan_feedback (
    request_id INTEGER NOT NULL REFERENCES plan_requests(id) ON DELETE CASCADE,
    status TEXT NOT NULL, created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (request_id, status));
)sql";

// Sessions end after a time without use; indexes for what the lists filter and sort on.
const char *const kSessionActivity = R"sql(
ALTER TABLE sessions ADD COLUMN last_used_at INTEGER NOT NULL DEFAULT 0;
UPDATE sessions SET last_used_at = CAST(strftime('%s', 'now') AS INTEGER);
)sql";

// item_id carries no foreign key, so a log row stays when the item it names is deleted. The time
// is an integer here, unlike the text created_at of the other tables.
const char *const kModerationLog = R"sql(
CREATE TABLE moderation_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT, at INTEGER NOT NULL, actor_kind TEXT NOT NULL, actor TEXT NOT NULL,
    item_kind TEXT NOT NULL, item_id INTEGER NOT NULL, action TEXT NOT NULL, reason TEXT NOT NULL);
)sql";

// A connection over the SQLite layer; rows are read whole and the statement reset at once.
class SqliteConnection final : public SqlConnection {
public:
    explicit SqliteConnection(const std::string &path) : _db(path) {}

    // The generic lambda receives each parameter in its own type, so the matching bind overload is
    // chosen per value, and the index comes from forEach. Binding has to be complete before the
    // first step.
    SqlResult run(std::string_view sql, const SqlParams &params) const override
    {
        Statement statement = _db.prepare(sql);
        params.forEach([&statement](int index, const auto &value) { statement.bind(index, value); });
        std::vector<SqlRow> rows;
        while (statement.step())
            rows.emplace_back(statement.row());
        // The change count is read after the loop, because a writing statement takes effect while
        // it is stepped.
        return SqlResult(std::move(rows), _db.changes());
    }
    void executeScript(const char *sql) const override { _db.executeScript(sql); }
    // Both answers are constant: the database is a file opened inside this process, with no server
    // link that could drop.
    bool broken() const override { return false; }
    bool usable() const override { return true; }
    // Not part of the SqlConnection interface, which is why SqliteDialect::insert casts down to
    // this class to reach it.
    std::int64_t lastInsertId() const { return _db.lastInsertId(); }

private:
    Database _db;
};

} // namespace

// Compares the space free on the file system that holds the database with a fixed margin of 1 MiB.
// A false answer is an estimate about growth, not proof that the next write fails.
bool SqliteDialect::hasRoomToWrite() const
{
    // Writes reuse the log's pages and may still succeed on a full disk; growing the database
    // needs room beside it.
    constexpr unsigned long long kRoom = 1024 * 1024;
    struct statvfs disk{};
    // The folder is examined rather than the file, so the answer does not depend on the file
    // existing yet. A bare name such as "data.db" has an empty parent path, which becomes "."
    // below.
    const std::string folder = std::filesystem::path(_path).parent_path().string();
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &disk) != 0)
        return true; // unknown: the write probe decides
    // f_bavail counts the blocks open to unprivileged processes, in units of f_frsize. With
    // 4096-byte units, 256 blocks give exactly 1048576 and pass, while 255 do not. Widening before
    // the multiplication keeps large disks from overflowing where the block count is a 32-bit
    // type.
    return static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize >= kRoom;
}

// Every call opens a separate connection that the caller owns; nothing is shared or reused here.
std::unique_ptr<SqlConnection> SqliteDialect::connect() const
{
    return std::make_unique<SqliteConnection>(_path);
}

// The signal owns a connection of its own because data_version changes only when some other
// connection commits. On a connection that also writes, its own commits would go unnoticed. Values
// are comparable only with earlier ones from this same connection.
std::optional<ChangeSignal> SqliteDialect::changeSignal() const
{
    auto connection = connect();
    // Busy (a recovery under way elsewhere) is an error at once, never a wait.
    connection->executeScript("PRAGMA busy_timeout = 0");
    // Answered from the shared WAL index and the cache of this connection: no statement of the data runs.
    return ChangeSignal{std::move(connection), "PRAGMA data_version"};
}

// The order is the version order: the second script alters the sessions table that the first one
// creates. A new script belongs at the end, since existing files record how far they have come
// only as a number.
std::vector<const char *> SqliteDialect::ownSchema() const
{
    return {kTables, kSessionActivity};
}

// Handed out separately from ownSchema, so this table is not one of the versions listed there.
const char *SqliteDialect::moderationTables() const
{
    return kModerationLog;
}

std::size_t SqliteDialect::schemaVersion(const SqlConnection &db) const
{
    return static_cast<std::size_t>(db.query("PRAGMA user_version").first()->integer(0));
}

// SQLite keeps user_version in the database header, so the change rolls back with the surrounding
// transaction. Set in the same transaction as the schema scripts, the number and the tables cannot
// disagree.
void SqliteDialect::setSchemaVersion(const SqlConnection &db, std::size_t version) const
{
    // PRAGMA takes no parameters; the value is our own number.
    db.executeScript(("PRAGMA user_version = " + std::to_string(version)).c_str());
}

// The connection must come from this dialect's connect(), because the cast below is unchecked. The
// id is asked of the same connection directly after the insert, before another insert on it can
// replace the value.
Id SqliteDialect::insert(const SqlConnection &db, std::string_view sql, const SqlParams &params) const
{
    db.run(sql, params);
    return static_cast<const SqliteConnection &>(db).lastInsertId();
}

} // namespace nestara::server
