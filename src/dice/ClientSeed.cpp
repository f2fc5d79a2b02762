/*
 * Draws a client seed as hex text and checks the form of a given one.
 */
#include "dice/ClientSeed.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "dice/DiceSeed.h"

namespace dice {

std::string ClientSeed::Draw() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    std::array<std::uint8_t, 16> bytes;
    randombytes_buf(bytes.data(), bytes.size());
    return ToHex(bytes.data(), bytes.size());
}

bool ClientSeed::IsValid(std::string_view seed) {
    if (seed.size() > kMaxBytes) return false;
    // Bytes from 0x80 up fail whether char is signed (negative, below 0x21) or unsigned (above
    // 0x7e).
    return std::all_of(seed.begin(), seed.end(), [](char c) { return c >= 0x21 && c <= 0x7e; });
}

}  // namespace dice
