/*
 * Checks how an address setting is turned into the host, port and request target of a WebSocket
 * connection, and which settings are refused. Parse returns a result that holds either an address
 * or an error text, so each test looks at ok() before relying on the rest.
 */
#include "platform/SocketIoAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// One accepted setting with the parts expected from it; the host is kept without the brackets of
// an IPv6 literal.
struct AddressCase {
    std::string address;
    std::string host;
    std::string port;
    std::string target;
};

TEST(SocketIoAddressTest, TurnsTheAddressSettingIntoTheWebSocketTarget) {
    // A missing port becomes 80, and a missing or bare "/" path becomes /socket.io/. A custom path
    // is kept and gets its closing slash before the query.
    const std::vector<AddressCase> cases = {
        {"http://127.0.0.1:3012/socket.io/", "127.0.0.1", "3012", "/socket.io/?EIO=4&transport=websocket"},
        {"http://127.0.0.1:3012", "127.0.0.1", "3012", "/socket.io/?EIO=4&transport=websocket"},
        {"ws://localhost/", "localhost", "80", "/socket.io/?EIO=4&transport=websocket"},
        {"http://game.local:8080/realtime", "game.local", "8080", "/realtime/?EIO=4&transport=websocket"},
        {"http://[::1]:3012/socket.io/", "::1", "3012", "/socket.io/?EIO=4&transport=websocket"},
    };
    for (const AddressCase& wanted : cases) {
        SocketIoAddressResult parsed = SocketIoAddress::Parse(wanted.address);
        ASSERT_TRUE(parsed.ok()) << wanted.address << ": " << parsed.error;
        EXPECT_EQ(parsed.address->host, wanted.host) << wanted.address;
        EXPECT_EQ(parsed.address->port, wanted.port) << wanted.address;
        EXPECT_EQ(parsed.address->Target(), wanted.target) << wanted.address;
    }
    // The brackets return in the header, where they separate the colons of the IPv6 host from the
    // port.
    EXPECT_EQ(SocketIoAddress::Parse("http://[::1]:3012/").address->HostHeader(), "[::1]:3012");
    EXPECT_EQ(SocketIoAddress::Parse("http://127.0.0.1:3012/").address->HostHeader(), "127.0.0.1:3012");
}

TEST(SocketIoAddressTest, RefusesAddressesItCannotReach) {
    // Port 0 and 65536 lie just outside the usable range of 1 to 65535.
    for (std::string address :
         {"", "127.0.0.1:3012", "https://127.0.0.1/", "wss://127.0.0.1/", "ftp://host/", "http://", "http://:3012/",
          "http://host:/", "http://host:0/", "http://host:65536/", "http://host:12a/", "http://user@host/",
          "http://host/socket.io/?EIO=3", "http://host/a#b", "http://[::1/", "http://[::1]x/", "http://ho st/",
          "http://host/a b"}) {
        SocketIoAddressResult parsed = SocketIoAddress::Parse(address);
        EXPECT_FALSE(parsed.ok()) << address;
        EXPECT_NE(parsed.error.find("invalid game server address"), std::string::npos) << address;
    }
}

}  // namespace
}  // namespace platform
