/*
 * Makes and checks Argon2id password strings with libsodium; hashPassword, passwordMatches and
 * decoyHash each see to it that the library is started, so a caller needs no set-up call.
 */
#include "server/console/password_hash.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace nestara::server {

namespace {

void startSodium()
{
    // sodium_init gives 1 when the library already runs, so repeated calls pass and only a
    // negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
}

} // namespace

std::string hashPassword(std::string_view password)
{
    startSodium();
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    // The interactive costs (64 MiB, two passes): a sign-in stays under a second on a small server.
    if (crypto_pwhash_str_alg(hash.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("not enough memory to hash the password");
    return std::string(hash.data());
}

bool passwordMatches(const std::string &hash, std::string_view password)
{
    startSodium();
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

const std::string &decoyHash()
{
    // Built on the first call and kept for the life of the process, so the random secret is hashed
    // once and later calls return the same string.
    static const std::string hash = [] {
        std::array<unsigned char, 32> secret{};
        startSodium();
        randombytes_buf(secret.data(), secret.size());
        return hashPassword(std::string_view(reinterpret_cast<const char *>(secret.data()), secret.size()));
    }();
    return hash;
}

} // namespace nestara::server
