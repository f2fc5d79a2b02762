/*
 * Compares the encoder's output with known strings for empty input, each padding length, high
 * bytes and long input.
 */
#include "platform/Base64.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

std::string Encoded(std::string_view text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return platform::EncodeBase64(bytes);
}

TEST(Base64Test, TheStandardsVectorsAndEveryPaddingLength) {
    struct Case {
        std::string_view text;
        const char* encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) EXPECT_EQ(Encoded(c.text), c.encoded) << c.text;
}

TEST(Base64Test, HighBytesUseTheStandardAlphabetAndLongInputStaysOnOneLine) {
    // The bits 11111011 11111111 10111111 regroup by six into 62, 63, 62, 63, the alphabet's last
    // two characters.
    EXPECT_EQ(platform::EncodeBase64(std::vector<std::uint8_t>{0xfb, 0xff, 0xbf}), "+/+/");
    EXPECT_EQ(platform::EncodeBase64(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}), "iVBORw==");
    // 3000 bytes make 1000 groups of four characters. Each six-bit value is 63, so a line break or
    // padding would show up as something other than '/'.
    std::string encoded = platform::EncodeBase64(std::vector<std::uint8_t>(3000, 0xff));
    EXPECT_EQ(encoded.size(), 4000u);
    EXPECT_EQ(encoded.find_first_not_of('/'), std::string::npos);
}

}  // namespace
