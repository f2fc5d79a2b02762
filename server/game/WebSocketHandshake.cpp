#include "server/game/WebSocketHandshake.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>

namespace server::game {

namespace {

constexpr std::string_view kKeyGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

bool ContainsWord(std::string_view text, std::string_view word) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(word) != std::string::npos;
}

bool IsSixteenBytesOfBase64(std::string_view key) {
    unsigned char bytes[32];
    std::size_t length = 0;
    const int failed = sodium_base642bin(bytes, sizeof bytes, key.data(), key.size(), nullptr, &length, nullptr,
                                         sodium_base64_VARIANT_ORIGINAL);
    return failed == 0 && length == 16;
}

}  // namespace

std::optional<std::string> WebSocketHandshake::Check(const net::HttpRequest& request) {
    if (request.method != "GET") return "a WebSocket opens with GET";
    const auto upgrade = request.Header("upgrade");
    const auto connection = request.Header("connection");
    if (!upgrade || !ContainsWord(*upgrade, "websocket") || !connection || !ContainsWord(*connection, "upgrade"))
        return "not a WebSocket upgrade";
    if (request.Header("sec-websocket-version") != "13") return "only WebSocket version 13 is spoken";
    const auto key = request.Header("sec-websocket-key");
    if (!key || !IsSixteenBytesOfBase64(*key)) return "malformed Sec-WebSocket-Key";
    return std::nullopt;
}

std::string WebSocketHandshake::AcceptKey(std::string_view key) {
    const std::string keyed = std::string(key) + std::string(kKeyGuid);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(keyed.data(), keyed.size(), digest, &digestLength, EVP_sha1(), nullptr);
    std::string encoded(sodium_base64_ENCODED_LEN(digestLength, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), digest, digestLength, sodium_base64_VARIANT_ORIGINAL);
    encoded.resize(encoded.find('\0'));
    return encoded;
}

std::string WebSocketHandshake::SwitchingProtocols(const net::HttpRequest& request) {
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
           AcceptKey(request.Header("sec-websocket-key").value_or("")) + "\r\nServer: quilla-server\r\n\r\n";
}

}  // namespace server::game
