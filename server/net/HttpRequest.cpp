/*
 * Looks up headers, query parameters and the bearer token in a request that is already split into
 * its parts. Nothing is cached: each call scans the headers or the query again. QueryParameter
 * decodes through PercentDecode, and BearerToken builds on Header.
 */
#include "server/net/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace server::net {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter because tolower is undefined for a negative char, which bytes
               // above 127 can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string_view> HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        // The view points into this request's headers and must not outlive them.
        if (EqualsIgnoringCase(key, name)) return std::string_view(value);
    }
    return std::nullopt;
}

std::optional<std::string> HttpRequest::QueryParameter(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        const auto end = rest.find('&');
        const std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto equals = pair.find('=');
        const auto key = PercentDecode(pair.substr(0, equals));
        // A key with a malformed escape is skipped, so it does not hide a later parameter.
        if (!key || *key != name) continue;
        // For "a&b=1", asking for "a" gives an empty string, which differs from the nullopt of an
        // absent name.
        if (equals == std::string_view::npos) return std::string();
        // The first match decides: if its value has a malformed escape the answer is nullopt, even
        // when the name occurs again later.
        return PercentDecode(pair.substr(equals + 1));
    }
    return std::nullopt;
}

std::optional<std::string> HttpRequest::BearerToken() const {
    const auto value = Header("authorization");
    constexpr std::string_view scheme = "Bearer ";
    // The size is tested first, so the comparison sees a full scheme with at least one character
    // after it.
    if (!value || value->size() <= scheme.size() || !EqualsIgnoringCase(value->substr(0, scheme.size()), scheme)) {
        return std::nullopt;
    }
    std::string_view token = value->substr(scheme.size());
    while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    if (token.empty()) return std::nullopt;
    return std::string(token);
}

std::optional<std::string> PercentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded.push_back(' ');
            continue;
        }
        if (c != '%') {
            decoded.push_back(c);
            continue;
        }
        // Both digits must lie inside the text: "%41" passes with i = 0 and size 3, "%4" fails.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, the character "/".
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return decoded;
}

}  // namespace server::net
