#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server::auth {

// Randomness, digests and keyed signatures, all from libsodium.
class Secrets {
public:
    // Must run once before any other call; false when libsodium cannot start.
    [[nodiscard]] static bool Initialise();

    static std::string RandomBytes(std::size_t count);
    static std::string RandomDigits(int count);
    // Letters and digits without look-alikes (no 0/O, 1/I/L), for referral codes and temporary passwords.
    static std::string RandomCode(int count);
    static std::string Hex(std::string_view bytes);
    static std::string Base64Url(std::string_view bytes);
    static std::optional<std::string> FromBase64Url(std::string_view text);
    static std::optional<std::string> FromBase64(std::string_view text);
    static std::string Sha256Hex(std::string_view data);
    static std::string HmacSha256(std::string_view key, std::string_view message);
    static bool EqualInConstantTime(std::string_view a, std::string_view b);

    // The server's signing key: read from the file, or made and written there (mode 0600) at first start.
    [[nodiscard]] static std::optional<std::string> LoadOrCreateKey(const std::string& path, std::string& error);
};

}  // namespace server::auth
