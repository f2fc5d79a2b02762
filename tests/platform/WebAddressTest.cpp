/*
 * Checks how an address is split into scheme, host and port, which hosts count as this machine,
 * and how a text is escaped for use as a query value.
 */
#include "platform/WebAddress.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(WebAddressTest, PartsOfAddressesAndWhetherTheyStayOnThisMachine) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        int port;
        bool web;
        bool loopback;
    };
    // Scheme and host come out in lower case, a missing port becomes 80 or 443 by scheme, and IPv6
    // brackets are removed. All of 127.x.x.x is loopback, but a host that merely begins with
    // "localhost" is not.
    const Case cases[] = {
        {"http://127.0.0.1:3010/api/login", "http", "127.0.0.1", 3010, true, true},
        {"HTTPS://Example.COM/x?y=1", "https", "example.com", 443, true, false},
        {"http://localhost/", "http", "localhost", 80, true, true},
        {"http://127.8.9.10:1/", "http", "127.8.9.10", 1, true, true},
        {"http://[::1]:8080/", "http", "::1", 8080, true, true},
        {"http://128.0.0.1/", "http", "128.0.0.1", 80, true, false},
        {"http://localhost.example.com/", "http", "localhost.example.com", 80, true, false},
        {"file:///etc/passwd", "file", "", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<WebAddress> address = WebAddress::Parse(c.text);
        ASSERT_TRUE(address.has_value());
        EXPECT_EQ(address->scheme, c.scheme);
        EXPECT_EQ(address->host, c.host);
        // A 0 in the table means that the port is not compared, as for the file address.
        if (c.port != 0) {
            EXPECT_EQ(address->port, c.port);
        }
        EXPECT_EQ(address->IsWeb(), c.web);
        EXPECT_EQ(address->IsLoopback(), c.loopback);
    }
    for (const char* text : {"", "no scheme here", "-h", "/just/a/path", "javascript:alert(1)"})
        EXPECT_FALSE(WebAddress::Parse(text).has_value()) << text;
}

TEST(WebAddressTest, QueryValuesKeepOnlyUnreservedCharacters) {
    EXPECT_EQ(WebAddress::EncodeQueryValue("Asha Rao"), "Asha%20Rao");
    // A plus must be escaped, since form decoding reads a bare one as a space. The ë below becomes
    // two escapes, one for each of its UTF-8 bytes.
    EXPECT_EQ(WebAddress::EncodeQueryValue("a+b@c.d&e=f"), "a%2Bb%40c.d%26e%3Df");
    EXPECT_EQ(WebAddress::EncodeQueryValue("Zoë-_.~"), "Zo%C3%AB-_.~");
}

}  // namespace
}  // namespace platform
