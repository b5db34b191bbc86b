#pragma once

// `nestara-server stories ...`: a moderator reviews submitted stories on the server's database,
// beside a running server or without one.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace nestara::server {

bool isStoryReviewCommand(std::string_view firstArgument);

// The arguments after "stories". Returns the exit status: 0 done, 1 refused (unknown id, no
// database), 2 a usage error.
int runStoryReview(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err);

extern const char *const kStoryReviewUsage;

} // namespace nestara::server
