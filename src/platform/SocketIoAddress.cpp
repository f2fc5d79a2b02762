/*
 * Turns an address setting into host, port and path, and builds the request target and Host header
 * from them. Parse strips the scheme, refuses queries and fragments, hands the text before the
 * first slash to ReadAuthority and treats the rest as the path. The helpers report failure as a
 * non-empty error text, which Parse wraps in a result without an address.
 */
#include "platform/SocketIoAddress.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

constexpr std::string_view kDefaultPath = "/socket.io/";

SocketIoAddressResult Refuse(std::string reason) { return {std::nullopt, "invalid game server address: " + reason}; }

bool IsValidPort(std::string_view port) {
    // At most five digits keeps the sum at 99999 or less, so the int cannot overflow before the
    // range check.
    if (port.empty() || port.size() > 5) return false;
    int value = 0;
    for (char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

bool IsHostCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'; }

bool IsValidName(std::string_view host) {
    if (host.empty()) return false;
    for (char c : host) {
        if (!IsHostCharacter(c)) return false;
    }
    return true;
}

bool IsValidIpv6Literal(std::string_view host) {
    if (host.empty()) return false;
    for (char c : host) {
        // Only the characters are checked, not the grouping; the dot admits forms with an embedded
        // IPv4 address.
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    return true;
}

std::string_view StripScheme(std::string_view address, std::string& error) {
    for (std::string_view scheme : {"http://", "ws://"}) {
        if (address.starts_with(scheme)) return address.substr(scheme.size());
    }
    error = address.starts_with("https://") || address.starts_with("wss://")
                ? "secure addresses are not supported"
                : "the address must start with http:// or ws://";
    return {};
}

// Splits "host[:port]" or "[v6][:port]" into the address; returns an error text.
std::string ReadAuthority(std::string_view authority, SocketIoAddress& address) {
    if (authority.find('@') != std::string_view::npos) return "user names are not supported";
    std::string_view afterHost;
    // Brackets are handled first because the colons inside them would otherwise be taken for the
    // start of the port. "[::1]:3012" gives host "::1" and leaves ":3012".
    if (authority.starts_with("[")) {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return "unclosed IPv6 literal";
        address.host = std::string(authority.substr(1, close - 1));
        if (!IsValidIpv6Literal(address.host)) return "malformed IPv6 literal";
        afterHost = authority.substr(close + 1);
    } else {
        // With no colon, find gives npos, and min turns it into the full length, so afterHost
        // becomes empty.
        std::size_t colon = std::min(authority.find(':'), authority.size());
        address.host = std::string(authority.substr(0, colon));
        if (!IsValidName(address.host)) return "malformed host";
        afterHost = authority.substr(colon);
    }
    if (afterHost.empty()) {
        address.port = "80";
        return "";
    }
    if (!afterHost.starts_with(":")) return "malformed host";
    // A colon with nothing after it leaves an empty port, which IsValidPort refuses; the default
    // applies only when the colon is absent too.
    address.port = std::string(afterHost.substr(1));
    return IsValidPort(address.port) ? "" : "malformed port";
}

}  // namespace

std::string SocketIoAddress::Target() const { return path + "?EIO=4&transport=websocket"; }

std::string SocketIoAddress::HostHeader() const {
    // Only an IPv6 host can hold a colon after Parse, and it needs its brackets back to keep the
    // port apart.
    std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return shownHost + ":" + port;
}

SocketIoAddressResult SocketIoAddress::Parse(std::string_view text) {
    std::string error;
    std::string_view rest = StripScheme(text, error);
    if (!error.empty()) return Refuse(error);
    // Target appends its own query to the path, so the address may not bring one.
    if (rest.find_first_of("?#") != std::string_view::npos) return Refuse("queries and fragments are not supported");
    std::size_t slash = rest.find('/');
    SocketIoAddress address;
    // Without a slash the npos length takes the whole rest as the authority.
    error = ReadAuthority(rest.substr(0, slash), address);
    if (!error.empty()) return Refuse(error);
    std::string_view path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    if (path.empty() || path == "/") path = kDefaultPath;
    // The path goes into the request target, which a space or line break would cut short.
    if (path.find_first_of(" \t\r\n") != std::string_view::npos) return Refuse("the path holds spaces");
    address.path = std::string(path);
    if (!address.path.ends_with('/')) address.path += '/';
    return {std::move(address), ""};
}

}  // namespace platform
