#pragma once

// Reviewers' passwords, kept only as Argon2id hashes in libsodium's string form (which carries
// the salt and the costs, so costs can rise later without breaking older hashes).

#include <string>
#include <string_view>

namespace nestara::server {

// Throws std::runtime_error when libsodium cannot start or the memory for hashing is not there.
std::string hashPassword(std::string_view password);
// Compared by libsodium in constant time.
bool passwordMatches(const std::string &hash, std::string_view password);
// The hash of a password no one knows: checked for a name that has no reviewer, so a sign-in
// takes as long whether or not the name exists.
const std::string &decoyHash();

} // namespace nestara::server
