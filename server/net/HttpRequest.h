#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server::net {

// One request as the handlers see it: no transport types, so handlers and tests never include Beast.
struct HttpRequest {
    std::string method;  // upper case, as sent: "GET", "POST"
    std::string path;    // the target without its query, percent-decoding not applied
    std::string query;   // the text after "?", empty when none
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string peerAddress;
    bool peerIsLoopback = false;
    // Who sent it: the peer, or behind a trusted proxy the address the proxy saw (TrustedProxies). What
    // limits per address count by; checks that must see the connection itself read the peer.
    std::string clientAddress;

    // The first header of that name (case-insensitive), if any.
    std::optional<std::string_view> Header(std::string_view name) const;
    // The decoded value of one query parameter, if present.
    std::optional<std::string> QueryParameter(std::string_view name) const;
    // The value of a "Bearer" Authorization header, if present.
    std::optional<std::string> BearerToken() const;
};

// Decodes "%xx" escapes and "+" as space; returns nullopt for a malformed escape.
std::optional<std::string> PercentDecode(std::string_view text);

}  // namespace server::net
