#pragma once

// `nestara-server reviewers add|remove NAME [--db PATH]`: who may sign in to the review console.

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace nestara::server {

bool isReviewerCommand(std::string_view firstArgument);

// The arguments after "reviewers". The password is asked on the terminal without echo, twice;
// when standard input is not a terminal, its first two lines are the password and its repetition.
// Returns the exit status: 0 done, 1 refused, 2 a usage error.
int runReviewerCommand(const std::vector<std::string> &arguments, std::istream &in, std::ostream &out,
                       std::ostream &err);

// A reviewer's name: 1 to 40 of a-z, 0-9, '.', '_' and '-', starting with a letter.
bool isReviewerName(std::string_view name);
inline constexpr std::size_t kMinPasswordCharacters = 12;

extern const char *const kReviewerUsage;

} // namespace nestara::server
