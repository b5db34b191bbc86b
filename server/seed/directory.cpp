#include "server/seed/seed_catalogue.h"

#include "server/directory/directory_import.h"

#include <stdexcept>

namespace nestara::server::seed {

std::vector<DirectoryEntry> directory(const std::vector<City> &cities)
{
    const directory::EmbeddedSource source(directory::sampleDirectoryFiles());
    directory::Problems problems;
    std::vector<DirectoryEntry> entries = directory::readDirectory(source, cities, {}, problems);
    // The package is part of the program: a problem in it is a fault of the build, not of input.
    for (const directory::Problem &problem : problems.all()) {
        if (problem.kind == directory::Problem::Kind::Error)
            throw std::logic_error("the built-in directory: " + problem.describe());
    }
    return entries;
}

} // namespace nestara::server::seed
