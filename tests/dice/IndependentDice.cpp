/*
 * Computes the faces of a table's rolls from its seed, table id and client seeds. Each roll and
 * block number gives one HMAC-SHA256 digest keyed by the seed, and the first byte below 252
 * becomes the face. When a digest has no such byte, the next block is tried. The object is only
 * read, so rolls can be asked for in any order.
 */
#include "IndependentDice.h"

#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <cstdio>
#include <stdexcept>

namespace dice::testing {

namespace {

// Highest byte first: 258 in width 4 gives 0, 0, 1, 2.
void PutUnsigned(std::vector<unsigned char>& out, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutText(std::vector<unsigned char>& out, const std::string& text) {
    PutUnsigned(out, text.size(), 4);
    out.insert(out.end(), text.begin(), text.end());
}

std::vector<unsigned char> Digest(const IndependentDice& dice, std::uint64_t roll, std::uint32_t block) {
    std::vector<unsigned char> message;
    const std::string tag = "quilla-dice-v1";
    message.insert(message.end(), tag.begin(), tag.end());
    PutText(message, dice.tableId);
    PutUnsigned(message, dice.clientSeeds.size(), 4);
    for (const auto& clientSeed : dice.clientSeeds) PutText(message, clientSeed);
    PutUnsigned(message, roll, 8);
    PutUnsigned(message, block, 4);
    std::vector<unsigned char> digest(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), dice.seed.data(), static_cast<int>(dice.seed.size()), message.data(), message.size(),
              digest.data(), &size))
        throw std::runtime_error("HMAC failed");
    // The buffer has room for the largest digest; uncut, its spare zeros would be read as bytes of
    // the roll.
    digest.resize(size);
    return digest;
}

}  // namespace

int IndependentDice::Face(std::uint64_t roll) const {
    for (std::uint32_t block = 0; block < 1000; ++block) {
        for (const unsigned char byte : Digest(*this, roll, block)) {
            // 252 is 6 * 42, so each face has 42 byte values; keeping 252 to 255 would favour
            // faces 1 to 4.
            if (byte < 252) return byte % 6 + 1;
        }
    }
    throw std::runtime_error("no face in a thousand blocks");
}

// Looks at block 0 only.
int IndependentDice::Skipped(std::uint64_t roll) const {
    int skipped = 0;
    for (const unsigned char byte : Digest(*this, roll, 0)) {
        if (byte < 252) return skipped;
        ++skipped;
    }
    return skipped;
}

std::string IndependentDice::Commitment(const std::vector<std::uint8_t>& seed) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(seed.data(), seed.size(), digest);
    std::string hex;
    char pair[3];
    for (const unsigned char byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

std::vector<std::uint8_t> IndependentDice::SeedFromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    // An odd last digit is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

}  // namespace dice::testing
