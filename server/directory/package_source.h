#pragma once

// Where a package's files come from: a folder an operator names, or files built into the program.
// Only the file names of the standard are ever asked for, so a package cannot make the import
// read anything outside its folder.

#include "server/directory/embedded_files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nestara::server::directory {

class PackageSource {
public:
    virtual ~PackageSource() = default;
    // The whole file, or none when there is no such file.
    virtual std::optional<std::string> read(const std::string &fileName) const = 0;
    // The package's CSV files, by name, sorted.
    virtual std::vector<std::string> csvFiles() const = 0;
};

class FolderSource final : public PackageSource {
public:
    explicit FolderSource(std::filesystem::path folder) : _folder(std::move(folder)) {}
    std::optional<std::string> read(const std::string &fileName) const override;
    std::vector<std::string> csvFiles() const override;

private:
    std::filesystem::path _folder;
};

class EmbeddedSource final : public PackageSource {
public:
    explicit EmbeddedSource(const std::vector<EmbeddedFile> &files) : _files(files) {}
    std::optional<std::string> read(const std::string &fileName) const override;
    std::vector<std::string> csvFiles() const override;

private:
    const std::vector<EmbeddedFile> &_files;
};

} // namespace nestara::server::directory
