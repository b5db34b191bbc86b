#pragma once

// The centres of a directory with their HSDS keys: the schema step that adds the keys, the write
// of an import (one transaction, the caller's), and the reads of an export and of the HSDS API.
// The same statements on SQLite and PostgreSQL.

#include "server/domain/models.h"
#include "server/storage/sql.h"
#include "server/storage/store.h"

#include <vector>

namespace nestara::server {

// The schema step: keys for every centre. A database without centres gets `sample` through the
// same write as an import; centres of an older database keep their ids and get the keys the
// sample package was made with. Running it again adds only what is missing.
void addDirectoryKeys(const SqlConnection &db, const std::vector<DirectoryEntry> &sample, std::int64_t now);

// Writes the entries inside the caller's transaction: a centre is found by its service at
// location, keeps its id, and is written only when something of it changed.
DirectoryCounts writeDirectory(const SqlConnection &db, const std::vector<DirectoryEntry> &entries, bool prune,
                               std::int64_t now);

// Every centre with keys, by id.
std::vector<DirectoryEntry> readDirectory(const SqlConnection &db);

// A page of services (each with all its centres) and how many services match.
DirectoryPage readDirectoryPage(const SqlConnection &db, const DirectoryQuery &query);
std::vector<DirectoryEntry> readDirectoryService(const SqlConnection &db, const std::string &serviceId);

} // namespace nestara::server
