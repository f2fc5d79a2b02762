/*
 * Splits an address into scheme, host and port with libcurl's URL parser, recognises loopback
 * hosts and percent-encodes query values. Parse lowers the case of scheme and host and strips IPv6
 * brackets; IsWeb and IsLoopback depend on that, as they compare exact text and inet_pton accepts
 * no brackets.
 */
#include "platform/WebAddress.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <arpa/inet.h>
#include <curl/curl.h>

namespace platform {
namespace {

struct UrlHandleCloser {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

std::optional<std::string> Part(CURLU* handle, CURLUPart part, unsigned int flags = 0) {
    char* value = nullptr;
    if (curl_url_get(handle, part, &value, flags) != CURLUE_OK || !value) return std::nullopt;
    // libcurl allocates the text, so it is copied and then released with curl_free.
    std::string text(value);
    curl_free(value);
    return text;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::optional<WebAddress> WebAddress::Parse(std::string_view text) {
    std::unique_ptr<CURLU, UrlHandleCloser> handle(curl_url());
    if (!handle) return std::nullopt;
    // A string_view need not end in a null character, which libcurl requires.
    std::string owned(text);
    // Any scheme is parsed, so that the caller can refuse a non-web one by name.
    if (curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    std::optional<std::string> scheme = Part(handle.get(), CURLUPART_SCHEME);
    if (!scheme) return std::nullopt;
    WebAddress address;
    address.scheme = Lower(*scheme);
    // A missing host is kept as an empty one and does not fail the parse, so a caller that needs a
    // host must check for it.
    address.host = Lower(Part(handle.get(), CURLUPART_HOST).value_or(""));
    if (address.host.size() >= 2 && address.host.front() == '[' && address.host.back() == ']') {
        address.host = address.host.substr(1, address.host.size() - 2);
    }
    // An https address without a port gets 443; where libcurl knows no default for the scheme, the
    // port stays 0.
    if (std::optional<std::string> port = Part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT)) {
        address.port = std::atoi(port->c_str());
    }
    return address;
}

bool WebAddress::IsLoopback() const {
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

std::string WebAddress::EncodeQueryValue(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += static_cast<char>(c);
            continue;
        }
        encoded += '%';
        // The high four bits give the first digit and the low four the second: a space, 0x20,
        // becomes %20. A UTF-8 character of two bytes becomes two such groups.
        encoded += Hex[c >> 4];
        encoded += Hex[c & 0xF];
    }
    return encoded;
}

}  // namespace platform
