/*
 * Wraps libsodium's random, encoding and digest functions so that the rest of the server passes
 * strings instead of raw buffers. Digests and random bytes come back as raw bytes in a
 * std::string, which may hold zero bytes; Hex and Base64Url turn them into text for storing or
 * sending. Only LoadOrCreateKey touches the disk, and it builds on RandomBytes and Hex. Apart from
 * libsodium's own, no state is kept between calls.
 */
#include "server/auth/Secrets.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace server::auth {

bool Secrets::Initialise() { return sodium_init() >= 0; }

std::string Secrets::RandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    randombytes_buf(bytes.data(), bytes.size());
    return bytes;
}

std::string Secrets::RandomDigits(int count) {
    std::string digits;
    // randombytes_uniform draws without the bias a plain modulo would give. The result stays text,
    // so leading zeros survive.
    for (int i = 0; i < count; ++i) digits.push_back(static_cast<char>('0' + randombytes_uniform(10)));
    return digits;
}

std::string Secrets::RandomCode(int count) {
    // 31 characters, so each adds just under 5 bits: a code of 10 has about 8 * 10^14 possible
    // values.
    static constexpr std::string_view alphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    std::string code;
    for (int i = 0; i < count; ++i)
        code.push_back(alphabet[randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))]);
    return code;
}

std::string Secrets::Hex(std::string_view bytes) {
    // sodium_bin2hex also writes a closing zero byte, so the buffer needs one more than two digits
    // a byte; it is dropped again below.
    std::string hex(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    hex.pop_back();
    return hex;
}

std::string Secrets::Base64Url(std::string_view bytes) {
    const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    std::string text(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      variant);
    // The encoded length counts the closing zero byte: 32 bytes give 43 characters in a buffer of
    // 44, cut here to 43.
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

namespace {

std::optional<std::string> DecodeBase64(std::string_view text, int variant) {
    // Four characters carry three bytes, and the extra 3 leave room for an incomplete last group:
    // 43 characters get 33 bytes, enough for the 32 they hold.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at the first foreign character and still reports
    // success, so the end must also be compared to refuse text with a tail.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                          nullptr, &length, &end, variant) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

}  // namespace

std::optional<std::string> Secrets::FromBase64Url(std::string_view text) {
    return DecodeBase64(text, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::optional<std::string> Secrets::FromBase64(std::string_view text) {
    return DecodeBase64(text, sodium_base64_VARIANT_ORIGINAL);
}

std::string Secrets::Sha256Hex(std::string_view data) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return Hex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

std::string Secrets::HmacSha256(std::string_view key, std::string_view message) {
    crypto_auth_hmacsha256_state state;
    // The init, update and final steps take a key of any length, where libsodium's one-call form
    // wants exactly 32 bytes.
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_final(&state, mac);
    return std::string(reinterpret_cast<const char*>(mac), sizeof mac);
}

bool Secrets::EqualInConstantTime(std::string_view a, std::string_view b) {
    // The sizes are compared first because sodium_memcmp reads the same number of bytes from both.
    // That shortcut reveals only the length, which is fixed for digests.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::optional<std::string> Secrets::LoadOrCreateKey(const std::string& path, std::string& error) {
    std::ifstream existing(path, std::ios::binary);
    if (existing) {
        std::stringstream content;
        content << existing.rdbuf();
        std::string hex = content.str();
        while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
        std::string key(32, '\0');
        std::size_t length = 0;
        if (hex.size() != 64 || sodium_hex2bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), hex.data(),
                                               hex.size(), nullptr, &length, nullptr) != 0) {
            error = "the key file " + path + " is damaged (expected 64 hex digits)";
            return std::nullopt;
        }
        return key;
    }
    const std::string key = RandomBytes(32);
    // O_EXCL makes this fail when the file exists after all, because it could not be opened for
    // reading or another process has just made it. An existing key is thus never overwritten.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (file < 0) {
        error = "cannot create the key file " + path;
        return std::nullopt;
    }
    const std::string hex = Hex(key) + "\n";
    // A short write counts as a failure, and fsync comes before the key is handed out, so that
    // nothing is signed with a key a crash could still lose.
    const bool written =
        ::write(file, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size()) && ::fsync(file) == 0;
    ::close(file);
    if (!written) {
        error = "cannot write the key file " + path;
        return std::nullopt;
    }
    return key;
}

}  // namespace server::auth
