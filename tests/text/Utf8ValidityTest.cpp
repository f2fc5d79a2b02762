// The strict UTF-8 check: every well-formed length and boundary passes; overlong forms, surrogates, code
// points past U+10FFFF, stray continuations, bytes that never appear and sequences cut short do not.
#include <gtest/gtest.h>

#include <string>

#include "text/Utf8.h"

namespace text {
namespace {

// The boundary cases pair the last code point of one length with the first of the next. DF BF
// carries the bits 0x1F and 0x3F, so it is 0x1F * 64 + 0x3F = 0x7FF, the most that two bytes hold,
// and U+0800 needs E0 A0 80.
TEST(Utf8ValidityTest, AcceptsWellFormedTextUpToEveryBoundary) {
    const struct {
        const char* name;
        // A std::string, so that a case can hold a NUL: the second case passes its length 3,
        // without which its text would end after the "a".
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"ASCII with a NUL", std::string("a\0b", 3)},
        {"a long ASCII run", std::string(100, 'x')},
        {"U+0080, the first two-byte", "\xC2\x80"},
        {"U+07FF, the last two-byte", "\xDF\xBF"},
        {"U+0800, the first three-byte", "\xE0\xA0\x80"},
        {"U+D7FF, just below the surrogates", "\xED\x9F\xBF"},
        {"U+E000, just above the surrogates", "\xEE\x80\x80"},
        {"U+FFFF", "\xEF\xBF\xBF"},
        {"U+10000, the first four-byte", "\xF0\x90\x80\x80"},
        {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF"},
        {"Devanagari after ASCII",
         "Good luck \xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"},
        {"an emoji after eight ASCII bytes", "12345678\xF0\x9F\x98\x80"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(IsValidUtf8(test.text));
    }
}

// An overlong form decodes to a value that fits a shorter one: E0 9F BF gives 0x7FF, which two
// bytes hold. ED A0 80 gives 0xD800 and F4 90 80 80 gives 0x110000, so which second bytes are
// allowed depends on the lead byte.
TEST(Utf8ValidityTest, RefusesEveryIllFormedSequence) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a stray continuation", "\x80"},
        {"overlong two-byte C0", "\xC0\x80"},
        {"overlong two-byte C1", "\xC1\xBF"},
        {"overlong three-byte", "\xE0\x9F\xBF"},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF"},
        {"the first surrogate", "\xED\xA0\x80"},
        {"the last surrogate", "\xED\xBF\xBF"},
        {"U+110000, past the last code point", "\xF4\x90\x80\x80"},
        {"a lead that only old five-byte forms used", "\xF8\x88\x80\x80\x80"},
        {"FE", "\xFE"},
        {"FF", "\xFF"},
        {"a two-byte cut short", "\xC3"},
        {"a three-byte cut short", "\xE2\x82"},
        {"a four-byte cut short", "\xF0\x9F\x98"},
        {"a continuation missing in the middle", "\xE2\x28\xA1"},
        {"the last byte not a continuation", "\xF0\x9F\x98\x28"},
        {"ill-formed after a long ASCII run", std::string(40, 'x') + "\xC3\x28"},
        {"ill-formed at the end of an ASCII word", "1234567\xFF"},
    };
    // The sequences cut short are wrong only because the text ends there, so the check has to mind
    // the remaining length.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_FALSE(IsValidUtf8(test.text));
    }
}

}  // namespace
}  // namespace text
