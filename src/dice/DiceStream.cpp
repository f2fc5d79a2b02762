/*
 * Computes the face of any roll directly from the seed, the table id and the client seeds. Message
 * lays these out as bytes, and Face keys an HMAC with the seed and takes the first usable byte of
 * the digest. No state moves between calls, so rolls can be asked for in any order.
 */
#include "dice/DiceStream.h"

#include <sodium.h>

#include <array>

namespace dice {

namespace {

// Begins every message, so changing it changes the dice that existing seeds give.
constexpr std::string_view kDomain = "quilla-dice-v1";
// The largest multiple of six that fits a byte: values from it up would favour the low faces.
constexpr unsigned kRejectFrom = 252;

// With 4 bytes, 258 becomes 00 00 01 02, whatever the machine's own byte order.
void AppendBigEndian(std::string& message, std::uint64_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) message += static_cast<char>((value >> shift) & 0xff);
}

// The length in front keeps neighbouring texts apart: "ab", "c" and "a", "bc" give different
// messages.
void AppendText(std::string& message, const std::string& text) {
    AppendBigEndian(message, text.size(), 4);
    message += text;
}

}  // namespace

DiceStream::DiceStream(const DiceSeed& seed, std::string tableId, std::vector<std::string> clientSeeds)
    : seed_(seed), tableId_(std::move(tableId)), clientSeeds_(std::move(clientSeeds)) {}

std::string DiceStream::Message(const std::string& tableId, const std::vector<std::string>& clientSeeds,
                                std::uint64_t roll, std::uint32_t block) {
    std::string message(kDomain);
    AppendText(message, tableId);
    AppendBigEndian(message, clientSeeds.size(), 4);
    for (const auto& clientSeed : clientSeeds) AppendText(message, clientSeed);
    AppendBigEndian(message, roll, 8);
    AppendBigEndian(message, block, 4);
    return message;
}

int DiceStream::Face(std::uint64_t roll) const {
    // A further block is needed only when all 32 digest bytes are rejected; its number changes the
    // message and so gives a new digest.
    for (std::uint32_t block = 0;; ++block) {
        const std::string message = Message(tableId_, clientSeeds_, roll, block);
        std::array<unsigned char, crypto_auth_hmacsha256_BYTES> digest;
        crypto_auth_hmacsha256_state state;
        crypto_auth_hmacsha256_init(&state, seed_.Raw().data(), seed_.Raw().size());
        crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
        crypto_auth_hmacsha256_final(&state, digest.data());
        for (const unsigned char value : digest) {
            // 252 is 42 * 6, so each face has 42 byte values. A byte of 200 leaves 2 and gives
            // face 3; 253 is skipped.
            if (value < kRejectFrom) return static_cast<int>(value % 6) + 1;
        }
    }
}

}  // namespace dice
