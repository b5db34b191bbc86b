/*
 * Adds and removes the people who may sign in to the review console, from the command line.
 * runReviewerCommand has parseCommand turn the arguments into a ReviewerCommand, then hands it to
 * run, which opens the store and does the one action. Adding asks for the password twice through
 * askPassword and readPassword, and only the string hashPassword makes of it is given to the
 * store. A UsageError becomes status 2 with the usage text; other standard exceptions from run
 * become status 1.
 */
#include "server/console/reviewer_command.h"

#include "server/command_line.h"
#include "server/console/password_hash.h"
#include "server/domain/persian_text.h"
#include "server/options.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace nestara::server {

const char *const kReviewerUsage =
    "usage: nestara-server reviewers add NAME [--db PATH|URL]\n"
    "       nestara-server reviewers remove NAME [--db PATH|URL]\n"
    "  add NAME     let NAME sign in to the review console; asks for a password (at least 12\n"
    "               characters) twice, or reads it and its repetition as two lines of standard input\n"
    "  remove NAME  NAME may no longer sign in; its console sessions end at once\n"
    "  NAME         1 to 40 of a-z, 0-9, '.', '_' and '-', starting with a letter\n";

namespace {

// Counted in bytes, while the lower bound is counted by utf8Length, so text in multi-byte letters
// reaches this limit with fewer letters.
constexpr std::size_t kMaxPasswordBytes = 1024;

struct ReviewerCommand {
    std::string action;
    std::string name;
    std::string databasePath = defaultDatabasePath();
};

// Options may stand before, between or after the two positional words, and a repeated --db keeps
// its last value. Throws UsageError before any database is opened.
ReviewerCommand parseCommand(const std::vector<std::string> &arguments)
{
    ReviewerCommand command;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--db") {
            if (i + 1 >= arguments.size())
                throw UsageError("missing value after --db");
            command.databasePath = arguments[++i];
        } else if (arguments[i].starts_with("--")) {
            throw UsageError("unknown option " + arguments[i]);
        } else {
            positional.push_back(arguments[i]);
        }
    }
    if (positional.size() != 2 || (positional[0] != "add" && positional[0] != "remove"))
        throw UsageError("expected: add NAME or remove NAME");
    if (!isReviewerName(positional[1]))
        throw UsageError("not a reviewer name: " + positional[1]);
    command.action = positional[0];
    command.name = positional[1];
    return command;
}

// Turns the terminal's echo off while it lives.
class EchoOff {
public:
    EchoOff()
    {
        // With no terminal settings to save, _active stays false and the destructor restores
        // nothing.
        if (::tcgetattr(STDIN_FILENO, &_saved) != 0)
            return;
        termios quiet = _saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also discards input that was typed but not yet read, so keys pressed before
        // the echo went off do not end up in the password.
        _active = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (_active)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &_saved);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    termios _saved{};
    bool _active = false;
};

std::optional<std::string> readPassword(std::istream &in, std::ostream &err, const char *prompt, bool terminal)
{
    std::string line;
    if (terminal) {
        err << prompt << std::flush;
        // Lives to the end of this block, so the echo returns even if reading throws. The Enter
        // key is not shown either, hence the line break written below.
        const EchoOff quiet;
        std::getline(in, line);
        err << '\n';
    } else {
        std::getline(in, line);
    }
    // A last line without a line break still counts; the stream fails here when nothing was left
    // to read. An empty line is returned as an empty password, for askPassword to refuse by its
    // length.
    if (!in)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// None with the reason told on `err` when the two do not make a password.
std::optional<std::string> askPassword(std::istream &in, std::ostream &err)
{
    // Comparing addresses keeps a caller's own stream from being treated as a terminal, even when
    // the process has one.
    const bool terminal = &in == &std::cin && ::isatty(STDIN_FILENO) == 1;
    const auto first = readPassword(in, err, "Password: ", terminal);
    const auto second = readPassword(in, err, "Password again: ", terminal);
    if (!first || !second) {
        err << "nestara-server reviewers: the password and its repetition are needed\n";
        return std::nullopt;
    }
    if (*first != *second) {
        err << "nestara-server reviewers: the two passwords differ\n";
        return std::nullopt;
    }
    if (utf8Length(*first) < kMinPasswordCharacters || first->size() > kMaxPasswordBytes) {
        err << "nestara-server reviewers: a password has at least " << kMinPasswordCharacters << " characters\n";
        return std::nullopt;
    }
    return first;
}

int run(const ReviewerCommand &command, std::istream &in, std::ostream &out, std::ostream &err)
{
    if (refuseMissingDatabase("reviewers", command.databasePath, err))
        return 1;
    const auto store = openCommandStore(command.databasePath);
    if (command.action == "remove") {
        if (!store->removeReviewer(command.name)) {
            err << "nestara-server reviewers: no reviewer is named " << command.name << '\n';
            return 1;
        }
        out << "Reviewer " << command.name << " removed; their console sessions have ended.\n";
        return 0;
    }
    // Asked first so that nobody types a password for a taken name. The answer of addReviewer
    // still counts below, as the name may be taken while the password is being typed.
    if (store->reviewerPasswordHash(command.name)) {
        err << "nestara-server reviewers: a reviewer is already named " << command.name << '\n';
        return 1;
    }
    const auto password = askPassword(in, err);
    if (!password)
        return 1;
    if (!store->addReviewer(command.name, hashPassword(*password))) {
        err << "nestara-server reviewers: a reviewer is already named " << command.name << '\n';
        return 1;
    }
    out << "Reviewer " << command.name << " added: they can sign in to the review console.\n";
    return 0;
}

} // namespace

bool isReviewerCommand(std::string_view firstArgument)
{
    return firstArgument == "reviewers";
}

bool isReviewerName(std::string_view name)
{
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    };
    // The empty check comes first because front() needs a character. The size is in bytes, which
    // equal characters here since the allowed set is ASCII: ali.9 passes, 9ali does not.
    return !name.empty() && name.size() <= 40 && name.front() >= 'a' && name.front() <= 'z' &&
           std::all_of(name.begin(), name.end(), allowed);
}

int runReviewerCommand(const std::vector<std::string> &arguments, std::istream &in, std::ostream &out,
                       std::ostream &err)
{
    ReviewerCommand command;
    try {
        command = parseCommand(arguments);
    } catch (const UsageError &error) {
        err << "nestara-server reviewers: " << error.what() << '\n' << kReviewerUsage;
        return 2;
    }
    try {
        return run(command, in, out, err);
    } catch (const std::exception &error) {
        err << "nestara-server reviewers: " << error.what() << '\n';
        return 1;
    }
}

} // namespace nestara::server
