#pragma once

// From a checked HSDS package to the centres it describes: a centre is a service at a location,
// named after the service, placed in one of Nestara's cities and categories. What cannot be placed
// is a problem with its file and line, never a guess.

#include "server/directory/mapping.h"
#include "server/directory/package_check.h"
#include "server/domain/models.h"

#include <vector>

namespace nestara::server::directory {

struct ImportSettings {
    Mapping mapping;
    // A location whose address names no known city belongs to the nearest one within this distance.
    double cityRadiusKm = 30;
};

// The tables an import reads, and the links between them it follows.
PackageRequest importRequest();

std::vector<DirectoryEntry> centresOf(const CheckedPackage &package, const std::vector<City> &cities,
                                      const ImportSettings &settings, Problems &problems);

// Checks the package in `source` and returns its centres; the problems say whether they may be
// written (no errors).
std::vector<DirectoryEntry> readDirectory(const PackageSource &source, const std::vector<City> &cities,
                                          const ImportSettings &settings, Problems &problems,
                                          const ProgressReport &progress = {});

// The English names of Nestara's cities, for packages written in English.
std::string_view englishCityName(std::string_view persianName);

} // namespace nestara::server::directory
