#pragma once

#include <optional>
#include <string>

namespace server::auth {

// Argon2id with libsodium's interactive limits. Each hash takes tens of milliseconds of a core and 64 MiB,
// so it runs only on the HashingPool, whose size bounds how many run at once.
class PasswordHasher {
public:
    // The encoded hash (algorithm, limits, salt and digest in one text); nullopt when memory is short.
    static std::optional<std::string> Hash(const std::string& password);
    [[nodiscard]] static bool Verify(const std::string& encodedHash, const std::string& password);
};

}  // namespace server::auth
