/*
 * Makes and checks self-describing password hashes: Verify reads the salt and limits out of the
 * text Hash made, so hashes made under other limits still verify.
 */
#include "server/auth/PasswordHasher.h"

#include <sodium.h>

namespace server::auth {

std::optional<std::string> PasswordHasher::Hash(const std::string& password) {
    char encoded[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(encoded, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    return std::string(encoded);
}

bool PasswordHasher::Verify(const std::string& encodedHash, const std::string& password) {
    // An empty hash, such as a dummy that could not be made, matches nothing.
    if (encodedHash.empty() || encodedHash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(encodedHash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace server::auth
