/*
 * Reads package files as whole strings and lists CSV names, either from a folder on disk or from a
 * table built into the program. Both sources answer an absent file with none and sort their names.
 * The built-in source keeps a reference to its table, which must outlive it.
 */
#include "server/directory/package_source.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace nestara::server::directory {

std::optional<std::string> FolderSource::read(const std::string &fileName) const
{
    const std::filesystem::path path = _folder / fileName;
    // With an error_code, a failed lookup counts as not a regular file instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> FolderSource::csvFiles() const
{
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened gives an end iterator, hence an empty list.
    for (const auto &entry : std::filesystem::directory_iterator(_folder, error)) {
        if (entry.path().extension() == ".csv")
            names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order; sorting makes it repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> EmbeddedSource::read(const std::string &fileName) const
{
    for (const EmbeddedFile &file : _files) {
        if (file.name == fileName)
            return std::string(file.content);
    }
    return std::nullopt;
}

std::vector<std::string> EmbeddedSource::csvFiles() const
{
    std::vector<std::string> names;
    for (const EmbeddedFile &file : _files) {
        if (file.name.ends_with(".csv"))
            names.emplace_back(file.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string_view embeddedFile(const std::vector<EmbeddedFile> &files, std::string_view name)
{
    for (const EmbeddedFile &file : files) {
        if (file.name == name)
            return file.content;
    }
    // Unlike read(), a missing name here throws.
    throw std::out_of_range("no built-in file " + std::string(name));
}

} // namespace nestara::server::directory
