/*
 * Decides which address names a request's client. Addresses are compared as text, so the
 * configured proxies, the peer and the forwarded hop all go through Canonical first.
 */
#include "server/net/TrustedProxies.h"

#include <algorithm>

#include <boost/asio/ip/address.hpp>

namespace server::net {

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A hop as proxies write it: "203.0.113.7", "2001:db8::1", or with a port, "203.0.113.7:4711" and
// "[2001:db8::1]:4711".
std::string_view WithoutPort(std::string_view hop) {
    if (hop.starts_with('[')) {
        const auto close = hop.find(']');
        // Without the closing bracket the hop stays whole and then fails to parse as an address.
        return close == std::string_view::npos ? hop : hop.substr(1, close - 1);
    }
    const auto colon = hop.find(':');
    // Exactly one colon means IPv4 with a port; with two or more it is a bare IPv6 address and is
    // kept whole.
    if (colon != std::string_view::npos && hop.find(':', colon + 1) == std::string_view::npos)
        return hop.substr(0, colon);
    return hop;
}

}  // namespace

std::optional<std::string> TrustedProxies::Canonical(std::string_view text) {
    boost::system::error_code error;
    const auto address = boost::asio::ip::make_address(std::string(WithoutPort(Trimmed(text))), error);
    if (error) return std::nullopt;
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

std::optional<TrustedProxies> TrustedProxies::Parse(const std::vector<std::string>& addresses) {
    TrustedProxies proxies;
    for (const auto& text : addresses) {
        // A port or spaces in the setting are a mistake, not a hop to be read leniently.
        if (text.empty() || text != Trimmed(text) || WithoutPort(text) != text) return std::nullopt;
        const auto address = Canonical(text);
        if (!address) return std::nullopt;
        proxies.addresses_.push_back(*address);
    }
    return proxies;
}

bool TrustedProxies::Trusts(const std::string& peer) const {
    if (addresses_.empty()) return false;
    const auto address = Canonical(peer);
    return address && std::find(addresses_.begin(), addresses_.end(), *address) != addresses_.end();
}

std::string TrustedProxies::ClientOf(const std::string& peer,
                                     const std::vector<std::pair<std::string, std::string>>& headers) const {
    if (!Trusts(peer)) return peer;
    // Each matching header overwrites this: "a, b" followed by a second header "c" leaves "c". The
    // names must already be in lower case.
    std::string_view last;
    for (const auto& [name, value] : headers) {
        if (name != "x-forwarded-for") continue;
        const std::string_view list = value;
        const auto comma = list.rfind(',');
        last = comma == std::string_view::npos ? list : list.substr(comma + 1);
    }
    // No header, or a list ending in a comma, leaves an empty hop, which does not parse, so the
    // peer is returned.
    return Canonical(last).value_or(peer);
}

}  // namespace server::net
