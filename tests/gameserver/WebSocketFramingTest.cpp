// The server's WebSocket framing: the opening handshake, and the frames a client sends, whole, split,
// fragmented, with control frames between, and malformed.
#include <gtest/gtest.h>

#include "server/game/WebSocketFrameReader.h"
#include "server/game/WebSocketHandshake.h"

namespace server::game {
namespace {

// A client frame: masked, as RFC 6455 requires of clients.
std::string ClientFrame(std::uint8_t firstByte, const std::string& payload, bool isMasked = true) {
    // The first byte is written as given, so a test can build malformed frames too. Its top bit
    // marks the last fragment, the next three are reserved and the low four are the opcode: 0x81
    // is a whole text message, 0x01 the start of a fragmented one.
    std::string frame(1, static_cast<char>(firstByte));
    const std::uint8_t maskBit = isMasked ? 0x80 : 0;
    // The second byte carries the mask bit and a length up to 125. The values 126 and 127 say
    // instead that a 16-bit or 64-bit length follows, high byte first: 300 is sent as 126, 0x01,
    // 0x2c.
    if (payload.size() < 126) {
        frame.push_back(static_cast<char>(maskBit | payload.size()));
    } else if (payload.size() <= 0xffff) {
        frame.push_back(static_cast<char>(maskBit | 126));
        frame.push_back(static_cast<char>(payload.size() >> 8));
        frame.push_back(static_cast<char>(payload.size() & 0xff));
    } else {
        frame.push_back(static_cast<char>(maskBit | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(static_cast<char>((payload.size() >> shift) & 0xff));
    }
    // A fixed mask keeps the frames the same on every run. Each payload byte is XORed with the
    // mask byte at its index modulo 4, and the same XOR restores it.
    const char mask[4] = {0x12, 0x34, 0x56, 0x78};
    if (isMasked) frame.append(mask, 4);
    for (std::size_t i = 0; i < payload.size(); ++i)
        frame.push_back(isMasked ? static_cast<char>(payload[i] ^ mask[i % 4]) : payload[i]);
    return frame;
}

// Takes items until the reader wants more bytes. A fault is kept as the last item and ends the
// loop, because a faulted reader goes on answering Fault and never NeedMore.
std::vector<WebSocketItem> ReadAll(WebSocketFrameReader& reader) {
    std::vector<WebSocketItem> items;
    for (auto item = reader.Next(); item.kind != WebSocketItemKind::NeedMore; item = reader.Next()) {
        items.push_back(item);
        if (item.kind == WebSocketItemKind::Fault) break;
    }
    return items;
}

TEST(WebSocketHandshakeTest, AnswersTheKeyAsTheStandardSays) {
    // The key and answer are the worked example of RFC 6455, so the expected value does not depend
    // on this implementation.
    EXPECT_EQ(WebSocketHandshake::AcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WebSocketHandshakeTest, ChecksTheUpgradeRequest) {
    const auto request = [](std::vector<std::pair<std::string, std::string>> headers, std::string method = "GET") {
        net::HttpRequest made;
        made.method = std::move(method);
        made.headers = std::move(headers);
        return made;
    };
    // The broken cases below pick a header by its position here, so the order matters. Connection
    // is a list, in which Upgrade has to be found beside keep-alive.
    const std::vector<std::pair<std::string, std::string>> good = {{"upgrade", "websocket"},
                                                                   {"connection", "keep-alive, Upgrade"},
                                                                   {"sec-websocket-version", "13"},
                                                                   {"sec-websocket-key", "dGhlIHNhbXBsZSBub25jZQ=="}};
    // Check answers with something that tests true when it objects, so false means the request is
    // accepted.
    EXPECT_FALSE(WebSocketHandshake::Check(request(good)));
    // Each row spoils one header of a good request, so a refusal can only come from that header.
    const struct {
        const char* name;
        std::size_t header;
        const char* value;
    } broken[] = {{"not an upgrade", 0, "h2c"},
                  {"connection kept", 1, "keep-alive"},
                  {"old version", 2, "8"},
                  {"short key", 3, "c2hvcnQ="},
                  {"not base64", 3, "!!!!"}};
    for (const auto& test : broken) {
        SCOPED_TRACE(test.name);
        auto headers = good;
        headers[test.header].second = test.value;
        EXPECT_TRUE(WebSocketHandshake::Check(request(headers)));
    }
    EXPECT_TRUE(WebSocketHandshake::Check(request(good, "POST")));
    const std::string answer = WebSocketHandshake::SwitchingProtocols(request(good));
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // answer begins with the status line.
    EXPECT_EQ(answer.rfind("HTTP/1.1 101 Switching Protocols\r\n", 0), 0u);
    EXPECT_NE(answer.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos);
    EXPECT_EQ(answer.find("Sec-WebSocket-Extensions"), std::string::npos) << "frames are never compressed";
}

TEST(WebSocketFrameReaderTest, ReadsMessagesHoweverTheBytesArrive) {
    // The two sizes force the 16-bit and the 64-bit length forms; both stay under the reader's
    // limit of 100000.
    const std::string long16(300, 'm');
    const std::string long64(70000, 'n');
    // The binary payload is given its length because it starts with a zero byte, which would
    // otherwise end the string. The last frame is empty and must still come out as a message.
    const std::string stream = ClientFrame(0x81, "42[\"a\"]") + ClientFrame(0x82, std::string("\x00\x01", 2)) +
                               ClientFrame(0x81, long16) + ClientFrame(0x81, long64) + ClientFrame(0x81, "");
    // One-byte pieces cut inside every header, length and mask. Since the reader is drained after
    // each piece, it has to keep a partial frame across NeedMore and resume it.
    for (const std::size_t piece : {stream.size(), std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE(piece);
        WebSocketFrameReader reader(100000);
        std::vector<WebSocketItem> items;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            reader.Feed(std::string_view(stream).substr(at, piece));
            for (auto& item : ReadAll(reader)) items.push_back(std::move(item));
        }
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[0].kind, WebSocketItemKind::Text);
        EXPECT_EQ(items[0].payload, "42[\"a\"]");
        EXPECT_EQ(items[1].kind, WebSocketItemKind::Binary);
        EXPECT_EQ(items[1].payload, std::string("\x00\x01", 2));
        EXPECT_EQ(items[2].payload, long16);
        EXPECT_EQ(items[3].payload, long64);
        EXPECT_EQ(items[4].payload, "");
        // Nothing may be left over once the last frame is read.
        EXPECT_EQ(reader.Buffered(), 0u);
    }
}

TEST(WebSocketFrameReaderTest, JoinsFragmentsAndAnswersControlFramesBetweenThem) {
    WebSocketFrameReader reader(1000);
    // The text arrives in three parts with a ping and a pong between them. The control frames come
    // out first, as the text is complete only with the 0x80 frame. The close payload is a two-byte
    // code and a reason; its literal is split because the b of bye would otherwise be read as part
    // of the hex escape.
    reader.Feed(ClientFrame(0x01, "42[\"jo") + ClientFrame(0x89, "are you there") + ClientFrame(0x00, "in\",") +
                ClientFrame(0x8A, "") + ClientFrame(0x80, "{}]") +
                ClientFrame(0x88, std::string("\x03\xe8"
                                              "bye",
                                              5)));
    const auto items = ReadAll(reader);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].kind, WebSocketItemKind::Ping);
    EXPECT_EQ(items[0].payload, "are you there");
    EXPECT_EQ(items[1].kind, WebSocketItemKind::Pong);
    EXPECT_EQ(items[2].kind, WebSocketItemKind::Text);
    EXPECT_EQ(items[2].payload, "42[\"join\",{}]");
    EXPECT_EQ(items[3].kind, WebSocketItemKind::Close);
    // The code is sent high byte first: 0x03e8 is 1000.
    EXPECT_EQ(items[3].code, 1000);
    EXPECT_EQ(items[3].payload, "bye");
}

// Text is judged as UTF-8 once the message is whole, so a character split between fragments is read; binary
// data is the receiver's to judge.
TEST(WebSocketFrameReaderTest, TextIsCheckedAsUtf8OnceWholeAndBinaryIsNot) {
    WebSocketFrameReader reader(1000);
    // The three bytes e2 82 ac form one character and arrive in three fragments, so no fragment is
    // valid UTF-8 alone. The bytes ff fe can never be UTF-8, yet pass as binary.
    reader.Feed(ClientFrame(0x01, "42[\"\xe2") + ClientFrame(0x00, "\x82") + ClientFrame(0x80, "\xac\"]") +
                ClientFrame(0x82, "\xff\xfe"));
    const auto items = ReadAll(reader);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, WebSocketItemKind::Text);
    EXPECT_EQ(items[0].payload, "42[\"\xe2\x82\xac\"]");
    EXPECT_EQ(items[1].kind, WebSocketItemKind::Binary);
    EXPECT_EQ(items[1].payload, "\xff\xfe");
}

TEST(WebSocketFrameReaderTest, RefusesWhatTheStandardForbidsOrTheLimitExceeds) {
    // The codes are those of RFC 6455: 1002 for a broken protocol rule, 1007 for text that is not
    // UTF-8, 1009 for a message too big. The huge length comes with no payload at all, so it has
    // to be refused from the header alone.
    const struct {
        const char* name;
        std::string bytes;
        std::uint16_t code;
    } cases[] = {
        {"unmasked", ClientFrame(0x81, "hi", false), 1002},
        {"reserved bit", ClientFrame(0xC1, "hi"), 1002},
        {"unknown opcode", ClientFrame(0x83, "hi"), 1002},
        {"continuation without a message", ClientFrame(0x80, "hi"), 1002},
        {"a message inside a message", ClientFrame(0x01, "a") + ClientFrame(0x81, "b"), 1002},
        {"fragmented control frame", ClientFrame(0x09, "p"), 1002},
        {"long control frame", ClientFrame(0x89, std::string(126, 'p')), 1002},
        {"one-byte close", ClientFrame(0x88, "x"), 1002},
        {"message past the limit", ClientFrame(0x81, std::string(101, 'x')), 1009},
        {"fragments past the limit", ClientFrame(0x01, std::string(60, 'x')) + ClientFrame(0x80, std::string(60, 'x')),
         1009},
        {"a length no client sends", std::string("\x81\xff\x7f\xff\xff\xff\xff\xff\xff\xff\x01\x02\x03\x04", 14), 1009},
        {"text that is not UTF-8", ClientFrame(0x81, "42[\"\xff\"]"), 1007},
        {"text with an overlong form", ClientFrame(0x81, "42[\"\xc0\xaf\"]"), 1007},
        {"text with a surrogate", ClientFrame(0x81, "42[\"\xed\xa0\x80\"]"), 1007},
        {"text past U+10FFFF", ClientFrame(0x81, "42[\"\xf4\x90\x80\x80\"]"), 1007},
        {"text whose last character is cut short", ClientFrame(0x01, "42[\"\xe2\x82") + ClientFrame(0x80, ""), 1007},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // With a limit of 100, a payload of 101 is just over. The two fragments of 60 each fit,
        // but their sum of 120 does not, so the limit applies to the joined message.
        WebSocketFrameReader reader(100);
        reader.Feed(test.bytes);
        const auto items = ReadAll(reader);
        ASSERT_FALSE(items.empty());
        // The fault is looked for at the end, since ReadAll stops there and may have collected
        // items before it.
        EXPECT_EQ(items.back().kind, WebSocketItemKind::Fault);
        EXPECT_EQ(items.back().code, test.code);
        EXPECT_EQ(reader.Next().kind, WebSocketItemKind::Fault) << "a reader that faulted reads nothing more";
    }
}

TEST(WebSocketFrameReaderTest, ManyTinyFragmentsAreReadWithoutRecursion) {
    // The limit of 1048576 is below the roughly 1.2 million bytes fed here, as each empty fragment
    // still takes 6 bytes of header and mask. The message itself is 7 bytes, so framing must not
    // count against the limit.
    WebSocketFrameReader reader(1 << 20);
    std::string stream = ClientFrame(0x01, "4");
    // A reader that called itself once for each fragment would go 200000 calls deep here.
    for (int i = 0; i < 200000; ++i) stream += ClientFrame(0x00, "");
    stream += ClientFrame(0x80, "2[\"x\"]");
    reader.Feed(stream);
    const auto items = ReadAll(reader);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].payload, "42[\"x\"]");
}

TEST(WebSocketFrameReaderTest, WritesServerFrameHeaders) {
    // Server headers have the last-fragment bit set and no mask bit, so opcode 1 gives 0x81 and a
    // length of 5 stays 0x05. The longer ones follow the client's forms: 300 is 0x012c after 0x7e,
    // and 70000 is 0x11170 in eight bytes after 0x7f.
    EXPECT_EQ(WebSocketFrameReader::FrameHeader(0x1, 5), std::string("\x81\x05", 2));
    EXPECT_EQ(WebSocketFrameReader::FrameHeader(0x1, 300), std::string("\x81\x7e\x01\x2c", 4));
    EXPECT_EQ(WebSocketFrameReader::FrameHeader(0x8, 70000),
              std::string("\x88\x7f\x00\x00\x00\x00\x00\x01\x11\x70", 10));
}

}  // namespace
}  // namespace server::game
