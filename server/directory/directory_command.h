#pragma once

// `nestara-server directory import|export ...`: an operator loads the service's centres from an
// HSDS 3.0 package, or writes them out as one.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace nestara::server {

bool isDirectoryCommand(std::string_view firstArgument);

// The arguments after "directory". Returns the exit status: 0 done, 1 the package has problems
// (nothing written) or the database refused, 2 a usage error. Progress goes to `err` when
// `showProgress`.
int runDirectoryCommand(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err,
                        bool showProgress);

extern const char *const kDirectoryUsage;

} // namespace nestara::server
