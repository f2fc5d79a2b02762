#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server::net {

// The proxies whose X-Forwarded-For the server believes, and the rule that names a request's client: behind
// a proxy every request comes from the proxy's address, so a limit per address would hold all its players
// together. Only the hop a trusted peer added (the last of the header) counts; the hops before it were
// written by whoever sent the request, and a header from a peer not trusted is ignored, so a client never
// chooses its own address.
class TrustedProxies {
public:
    // Trusts nobody: the client is always the TCP peer.
    TrustedProxies() = default;
    // Nothing when an entry is not an IPv4 or IPv6 address.
    static std::optional<TrustedProxies> Parse(const std::vector<std::string>& addresses);

    // The address that names the request's sender: the TCP peer, or when the peer is a trusted proxy, the
    // last address of its X-Forwarded-For (every such header in order, as one list); the peer again when
    // that last hop is missing or not an address.
    std::string ClientOf(const std::string& peer,
                         const std::vector<std::pair<std::string, std::string>>& headers) const;

private:
    // The address as one text for each address (IPv4 inside IPv6 as IPv4); nothing when it is none.
    static std::optional<std::string> Canonical(std::string_view text);
    bool Trusts(const std::string& peer) const;

    std::vector<std::string> addresses_;
};

}  // namespace server::net
