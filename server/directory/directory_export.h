#pragma once

// The centres as an HSDS 3.0 tabular package: the standard's datapackage.json and one CSV per
// table, with every column of the standard in its order. Ids are the centres' HSDS keys; the rows
// the keys do not name (addresses, phones, attributes, the taxonomy) get name-based UUIDs, so two
// exports of the same centres are the same files.

#include "server/domain/models.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace nestara::server::directory {

// File name → content.
std::map<std::string, std::string> directoryPackage(const std::vector<DirectoryEntry> &entries,
                                                    const std::vector<City> &cities);

// Writes the package into `folder` (made when missing); throws std::runtime_error when a file
// cannot be written.
void writePackage(const std::filesystem::path &folder, const std::map<std::string, std::string> &files);

} // namespace nestara::server::directory
