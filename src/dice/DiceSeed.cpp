/*
 * Creates a table's seed, converts it to and from hex, and derives its commitment. Raw bytes are
 * the form kept inside, and hex appears only at the edges, with ToHex writing the seed and the
 * digest alike.
 */
#include "dice/DiceSeed.h"

#include <sodium.h>

#include <stdexcept>

namespace dice {

namespace {

// Returns -1 for a character that is not a hex digit, which FromHex tests before combining the
// halves.
int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

}  // namespace

std::string ToHex(const std::uint8_t* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High half first: byte 167 is written as "a7".
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0f];
    }
    return hex;
}

DiceSeed DiceSeed::Draw() {
    // Without an initialised libsodium the generator's source is not known to be ready.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    Bytes bytes;
    randombytes_buf(bytes.data(), bytes.size());
    return DiceSeed(bytes);
}

std::optional<DiceSeed> DiceSeed::FromHex(std::string_view hex) {
    // The exact length is settled first, so both reads in the loop stay within the text.
    if (hex.size() != kBytes * 2) return std::nullopt;
    Bytes bytes;
    for (std::size_t i = 0; i < kBytes; ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return DiceSeed(bytes);
}

std::string DiceSeed::Hex() const { return ToHex(bytes_.data(), bytes_.size()); }

// Hashes the 32 raw bytes and not their hex text, so a seed read in upper or lower case has the
// same commitment.
std::string DiceSeed::Commitment() const {
    std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest;
    crypto_hash_sha256(digest.data(), bytes_.data(), bytes_.size());
    return ToHex(digest.data(), digest.size());
}

}  // namespace dice
