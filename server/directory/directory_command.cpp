/*
 * Loads a centre package into the database, or writes the database's centres out as one, from the
 * command line. runDirectoryCommand answers --help, parses the arguments into a DirectoryCommand,
 * refuses a missing database, then runs importPackage or exportPackage. An import gathers its
 * findings in one Problems list, shared by the mapping and the package reading, and reaches
 * importDirectory only when that list holds no errors and --check is not given. Results go to out,
 * errors and progress to err. The exit status is 0 when done, 1 when refused or failed, and 2 for
 * a usage error.
 */
#include "server/directory/directory_command.h"

#include "server/command_line.h"
#include "server/directory/directory_export.h"
#include "server/directory/directory_import.h"
#include "server/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace nestara::server {

const char *const kDirectoryUsage =
    "usage: nestara-server directory import PACKAGE_DIR [--check] [--prune] [--mapping FILE] [--city-radius KM]\n"
    "                                [--db PATH]\n"
    "       nestara-server directory export DIR [--db PATH]\n"
    "  import         load the centres of an HSDS 3.0 package; every problem is listed and a package\n"
    "                 with any problem writes nothing\n"
    "  --check        check the package and stop\n"
    "  --prune        remove the centres the package no longer has\n"
    "  --mapping FILE which taxonomy terms make which category, and other names of cities\n"
    "  --city-radius  a location whose address names no city belongs to the nearest within this\n"
    "                 many km (default 30)\n"
    "  export         write the centres as an HSDS 3.0 package into DIR\n"
    "  --db PATH      the server's database (default as for the server)\n";

namespace {

struct DirectoryCommand {
    std::string action;
    std::string folder;
    std::string databasePath;
    bool check = false;
    bool prune = false;
    std::optional<std::string> mappingFile;
    double cityRadiusKm = 30;
};

double parseRadius(const std::string &text)
{
    double value = 0;
    // from_chars skips no leading space and stops at the first character it cannot use, so ptr has
    // to reach the end: 30km is refused. It also accepts nan, which would slip past both range
    // comparisons, hence isfinite.
    const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value) ||
        value < 0 || value > 500)
        throw UsageError("--city-radius takes a distance in km from 0 to 500, not " + text);
    return value;
}

DirectoryCommand parseCommand(const std::vector<std::string> &arguments)
{
    DirectoryCommand command;
    command.databasePath = defaultDatabasePath();
    std::vector<std::string> positional;
    // Takes the index by reference and moves it onto the value, so the loop goes on after it. The
    // value is taken whatever it looks like, even when it starts with --.
    const auto valueAfter = [&](std::size_t &i) -> const std::string & {
        if (i + 1 >= arguments.size())
            throw UsageError("missing value after " + arguments[i]);
        return arguments[++i];
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "--db")
            command.databasePath = valueAfter(i);
        else if (argument == "--mapping")
            command.mappingFile = valueAfter(i);
        else if (argument == "--city-radius")
            command.cityRadiusKm = parseRadius(valueAfter(i));
        else if (argument == "--check")
            command.check = true;
        else if (argument == "--prune")
            command.prune = true;
        else if (argument.starts_with("--"))
            throw UsageError("unknown option " + argument);
        else
            positional.push_back(argument);
    }
    if (positional.size() != 2 || (positional[0] != "import" && positional[0] != "export"))
        throw UsageError("expected import PACKAGE_DIR or export DIR");
    command.action = positional[0];
    command.folder = positional[1];
    const bool importOnly = command.check || command.prune || command.mappingFile;
    if (command.action == "export" && importOnly)
        throw UsageError("--check, --prune and --mapping belong to import");
    return command;
}

// The returned function keeps a reference to err, so err must outlive it. When show is false the
// result is empty, not a function that does nothing.
directory::ProgressReport progressOn(std::ostream &err, bool show)
{
    if (!show)
        return {};
    return [&err](std::string_view stage, std::size_t done, std::size_t total) {
        // Goes back to the start of the line and clears it, so each report replaces the one
        // before. The flush is needed because no line break is written.
        err << "\r\033[K" << stage << " (" << done << '/' << total << ")" << std::flush;
    };
}

void endProgress(std::ostream &err, bool show)
{
    if (show)
        err << "\r\033[K" << std::flush;
}

int importPackage(const DirectoryCommand &command, std::ostream &out, std::ostream &err, bool showProgress)
{
    directory::Problems problems;
    directory::ImportSettings settings;
    settings.cityRadiusKm = command.cityRadiusKm;
    if (command.mappingFile) {
        // FolderSource reads a file by its name within a folder, so conf/map.json is split into
        // conf and map.json.
        const directory::FolderSource folder(std::filesystem::path(*command.mappingFile).parent_path());
        const std::string name = std::filesystem::path(*command.mappingFile).filename().string();
        if (const auto text = folder.read(name))
            settings.mapping = directory::parseMapping(*text, *command.mappingFile, problems);
        else
            problems.error(*command.mappingFile, 0, {}, "the mapping file is missing");
    }
    if (!std::filesystem::is_directory(command.folder)) {
        err << "nestara-server directory: no package folder at " << command.folder << '\n';
        return 1;
    }
    // Opened even for --check, since the store's cities are needed to read the package.
    const auto store = openCommandStore(command.databasePath);
    const directory::FolderSource source(command.folder);
    std::vector<DirectoryEntry> entries;
    // With an error in the mapping the package is not read at all, and the list below shows the
    // mapping's problems alone.
    if (!problems.hasErrors())
        entries = directory::readDirectory(source, store->cities(), settings, problems,
                                           progressOn(err, showProgress));
    // Clears the progress line first, so that the first problem does not begin behind it.
    endProgress(err, showProgress);
    for (const directory::Problem &problem : problems.all())
        (problem.kind == directory::Problem::Kind::Error ? err : out) << problem.describe() << '\n';
    // The problems have all been listed by now and no centre has been written. This return keeps a
    // package with even one error from reaching importDirectory; problems of another kind do not
    // stop it.
    if (problems.hasErrors()) {
        err << problems.errorCount() << (problems.errorCount() == 1 ? " problem" : " problems")
            << "; nothing was written\n";
        return 1;
    }
    if (command.check) {
        out << "the package is fine: " << entries.size() << " centres; nothing was written (--check)\n";
        return 0;
    }
    if (showProgress)
        err << "writing " << entries.size() << " centres…" << std::flush;
    // The one call here that writes centres; command.prune passes on whether those missing from
    // the package are to go.
    const DirectoryCounts counts = store->importDirectory(entries, command.prune);
    endProgress(err, showProgress);
    out << "added " << counts.added << ", changed " << counts.changed << ", unchanged " << counts.unchanged
        << ", removed " << counts.removed << '\n';
    return 0;
}

int exportPackage(const DirectoryCommand &command, std::ostream &out)
{
    const auto store = openCommandStore(command.databasePath);
    const std::vector<DirectoryEntry> entries = store->directory();
    directory::writePackage(command.folder, directory::directoryPackage(entries, store->cities()));
    out << "exported " << entries.size() << " centres to " << command.folder << '\n';
    return 0;
}

} // namespace

bool isDirectoryCommand(std::string_view firstArgument)
{
    return firstArgument == "directory";
}

int runDirectoryCommand(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err,
                        bool showProgress)
{
    // Looked for before parsing, so --help wins even beside arguments that would be a usage error.
    if (std::find(arguments.begin(), arguments.end(), "--help") != arguments.end()) {
        out << kDirectoryUsage;
        return 0;
    }
    DirectoryCommand command;
    try {
        command = parseCommand(arguments);
    } catch (const UsageError &error) {
        err << "nestara-server directory: " << error.what() << '\n' << kDirectoryUsage;
        return 2;
    }
    // Comes after parsing because --db decides which database is meant.
    if (refuseMissingDatabase("directory", command.databasePath, err))
        return 1;
    try {
        return command.action == "import" ? importPackage(command, out, err, showProgress)
                                          : exportPackage(command, out);
    } catch (const std::exception &error) {
        err << "nestara-server directory: " << error.what() << '\n';
        return 1;
    }
}

} // namespace nestara::server
