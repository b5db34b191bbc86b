#pragma once

// Files built into the program from the source tree (cmake/embed_files.cmake).

#include <string_view>
#include <vector>

namespace nestara::server::directory {

struct EmbeddedFile {
    std::string_view name;
    std::string_view content;
};

// The standard's definition (server/directory/hsds).
const std::vector<EmbeddedFile> &hsdsStandardFiles();
// The shipped directory of centres, an HSDS package (server/seed/directory).
const std::vector<EmbeddedFile> &sampleDirectoryFiles();

// The named file's content; throws std::out_of_range when there is none.
std::string_view embeddedFile(const std::vector<EmbeddedFile> &files, std::string_view name);

} // namespace nestara::server::directory
