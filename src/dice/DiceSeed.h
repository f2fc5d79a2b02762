#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dice {

// A table's secret seed: 32 bytes from the secure generator. Its commitment, sent before the first roll,
// binds the server to it; the seed itself is shown only once the match is over.
class DiceSeed {
public:
    static constexpr std::size_t kBytes = 32;
    using Bytes = std::array<std::uint8_t, kBytes>;

    explicit DiceSeed(const Bytes& bytes) : bytes_(bytes) {}

    static DiceSeed Draw();
    // 64 hex digits, either case; nothing for any other text.
    static std::optional<DiceSeed> FromHex(std::string_view hex);

    const Bytes& Raw() const { return bytes_; }
    // 64 lower-case hex digits.
    std::string Hex() const;
    // SHA-256 of the raw bytes, as 64 lower-case hex digits.
    std::string Commitment() const;

private:
    Bytes bytes_;
};

// Lower-case hex of any bytes, and back.
std::string ToHex(const std::uint8_t* bytes, std::size_t size);

}  // namespace dice
