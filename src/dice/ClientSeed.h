#pragma once

#include <string>
#include <string_view>

namespace dice {

// A player's own share of his table's dice: text his game draws and sends with its join, mixed into every
// roll, so that a seed the server chose in advance cannot decide the faces on its own.
class ClientSeed {
public:
    static constexpr std::size_t kMaxBytes = 64;

    ClientSeed() = delete;

    // 16 bytes from the secure generator as 32 lower-case hex digits.
    static std::string Draw();
    // At most 64 bytes, each printable ASCII other than the space (0x21 to 0x7E); empty is valid.
    static bool IsValid(std::string_view seed);
};

}  // namespace dice
