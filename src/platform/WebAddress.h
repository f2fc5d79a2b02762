#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The parts of an absolute address that decide how it may be reached: which scheme, which host.
struct WebAddress {
    std::string scheme;  // lower case: "http", "https", "file", ...
    std::string host;    // without brackets for IPv6
    int port = 0;        // the explicit or default port

    // Nothing for text that is not an absolute address.
    static std::optional<WebAddress> Parse(std::string_view text);

    bool IsWeb() const { return scheme == "http" || scheme == "https"; }
    // This machine itself: "localhost", 127.0.0.0/8 or ::1.
    bool IsLoopback() const;

    // Text made safe for a query value: every byte but letters, digits and "-._~" as %XX.
    static std::string EncodeQueryValue(std::string_view text);
};

}  // namespace platform
