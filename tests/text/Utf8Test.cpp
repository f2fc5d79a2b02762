/*
 * Checks the UTF-8 decoder, validator and encoder against one table of byte strings. Each row
 * lists the steps a reader should take through its bytes: the code point, the bytes skipped and
 * the error. The first test compares those steps one at a time; the second derives from the same
 * rows what decoding and validating the whole text must give. The third feeds the encoder code
 * points directly, since decoding cannot produce the forbidden ones.
 */
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace text {

// GoogleTest finds this by the argument's namespace, so it must stand in text itself and not in
// the unnamed namespace below.
void PrintTo(Utf8Error error, std::ostream* out) { *out << Utf8ErrorName(error); }

namespace {

// One decoding step as a reader sees it: what it got and how many bytes it skipped.
struct Step {
    char32_t codePoint;
    std::size_t length;
    Utf8Error error;

    bool operator==(const Step&) const = default;
};

// Pads to at least four digits, so 0x41 prints as U+0041 and 0x1F3B2 as U+1F3B2. The longest
// 32-bit value takes 10 characters and fits the buffer.
void PrintTo(const Step& step, std::ostream* out) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(step.codePoint));
    *out << "{" << code << ", " << step.length << " bytes, " << Utf8ErrorName(step.error) << "}";
}

Step Char(char32_t codePoint, std::size_t length) { return {codePoint, length, Utf8Error::None}; }
// A malformed sequence stands for one replacement character, however many bytes it skips.
Step Bad(Utf8Error error, std::size_t length = 1) { return {kReplacementCharacter, length, error}; }
const Step Stray = Bad(Utf8Error::StrayContinuation);

// Moves on by the length that the decoder reports, so that length must never be zero or the loop
// would not end.
std::vector<Step> Steps(std::string_view text) {
    std::vector<Step> steps;
    for (std::size_t i = 0; i < text.size();) {
        Utf8Sequence sequence = DecodeUtf8Sequence(text, i);
        steps.push_back({sequence.codePoint, sequence.length, sequence.error});
        i += sequence.length;
    }
    return steps;
}

struct Case {
    const char* label;
    // A std::string, because the first row holds a zero byte that a plain literal would lose.
    std::string bytes;
    std::vector<Step> steps;
};

// An error skips the lead byte and the continuation bytes that could still have belonged to a
// character. In E2 82 'x' the first two fit, so one error covers 2 bytes and 'x' follows. In E0 80
// AF the 80 may not follow E0, so the error covers 1 byte, and 80 and AF each count as stray.
// Truncated means that the text ended too soon, MissingContinuation that another byte came
// instead.
const std::vector<Case>& Cases() {
    using E = Utf8Error;
    // In the byte FF row the literal is split before "b", because b is a hexadecimal digit and
    // would be read as part of the escape.
    static const std::vector<Case> cases = {
        {"U+0000", std::string(1, '\0'), {Char(0x0000, 1)}},
        {"U+007F, the last one-byte character", "\x7f", {Char(0x007F, 1)}},
        {"U+0080, the first two-byte character", "\xc2\x80", {Char(0x0080, 2)}},
        {"U+07FF, the last two-byte character", "\xdf\xbf", {Char(0x07FF, 2)}},
        {"U+0800, the first three-byte character", "\xe0\xa0\x80", {Char(0x0800, 3)}},
        {"U+D7FF, just below the surrogates", "\xed\x9f\xbf", {Char(0xD7FF, 3)}},
        {"U+E000, just above the surrogates", "\xee\x80\x80", {Char(0xE000, 3)}},
        {"U+FFFF, the last three-byte character", "\xef\xbf\xbf", {Char(0xFFFF, 3)}},
        {"U+10000, the first four-byte character", "\xf0\x90\x80\x80", {Char(0x10000, 4)}},
        {"U+10FFFF, the last code point", "\xf4\x8f\xbf\xbf", {Char(0x10FFFF, 4)}},
        {"mixed text",
         "a\xc3\xa9\xe2\x82\xb9\xf0\x9f\x8e\xb2",
         {Char('a', 1), Char(0xE9, 2), Char(0x20B9, 3), Char(0x1F3B2, 4)}},

        {"overlong two-byte slash", "\xc0\xaf", {Bad(E::Overlong), Stray}},
        {"overlong two-byte U+007F", "\xc1\xbf", {Bad(E::Overlong), Stray}},
        {"overlong three-byte slash", "\xe0\x80\xaf", {Bad(E::Overlong), Stray, Stray}},
        {"overlong three-byte U+07FF", "\xe0\x9f\xbf", {Bad(E::Overlong), Stray, Stray}},
        {"overlong four-byte slash", "\xf0\x80\x80\xaf", {Bad(E::Overlong), Stray, Stray, Stray}},
        {"overlong four-byte U+FFFF", "\xf0\x8f\xbf\xbf", {Bad(E::Overlong), Stray, Stray, Stray}},
        {"surrogate U+D800", "\xed\xa0\x80", {Bad(E::Surrogate), Stray, Stray}},
        {"surrogate U+DBFF", "\xed\xaf\xbf", {Bad(E::Surrogate), Stray, Stray}},
        {"surrogate U+DC00", "\xed\xb0\x80", {Bad(E::Surrogate), Stray, Stray}},
        {"surrogate U+DFFF", "\xed\xbf\xbf", {Bad(E::Surrogate), Stray, Stray}},
        {"a surrogate pair spelt in UTF-8",
         "\xed\xa0\xbd\xed\xb8\x80",
         {Bad(E::Surrogate), Stray, Stray, Bad(E::Surrogate), Stray, Stray}},
        {"U+110000", "\xf4\x90\x80\x80", {Bad(E::BeyondLastCodePoint), Stray, Stray, Stray}},
        {"U+13FFFF", "\xf4\xbf\xbf\xbf", {Bad(E::BeyondLastCodePoint), Stray, Stray, Stray}},
        {"lead byte F5", "\xf5\x80\x80\x80", {Bad(E::InvalidLeadByte), Stray, Stray, Stray}},
        {"lead byte F7", "\xf7\xbf\xbf\xbf", {Bad(E::InvalidLeadByte), Stray, Stray, Stray}},
        {"lead byte F8 of an old five-byte form",
         "\xf8\x88\x80\x80\x80",
         {Bad(E::InvalidLeadByte), Stray, Stray, Stray, Stray}},
        {"lead byte FC of an old six-byte form", "\xfc", {Bad(E::InvalidLeadByte)}},
        {"byte FE", "\xfe", {Bad(E::InvalidLeadByte)}},
        {"byte FF",
         "a\xff"
         "b",
         {Char('a', 1), Bad(E::InvalidLeadByte), Char('b', 1)}},
        {"two-byte character cut by the end", "\xc3", {Bad(E::Truncated)}},
        {"three-byte character cut by the end", "\xe2\x82", {Bad(E::Truncated, 2)}},
        {"four-byte character cut by the end", "\xf0\x9f\x8e", {Bad(E::Truncated, 3)}},
        {"two-byte character cut by a letter", "\xc3(", {Bad(E::MissingContinuation), Char('(', 1)}},
        {"three-byte character cut by a letter", "\xe2\x82x", {Bad(E::MissingContinuation, 2), Char('x', 1)}},
        {"four-byte character cut by another character",
         "\xf0\x9f\x8e\xc3\xa9",
         {Bad(E::MissingContinuation, 3), Char(0xE9, 2)}},
        {"a lead byte before a lead byte", "\xe2\xe2\x82\xb9", {Bad(E::MissingContinuation), Char(0x20B9, 3)}},
        {"stray continuation 80", "\x80", {Stray}},
        {"stray continuation BF", "\xbf", {Stray}},
        {"stray continuation after a whole character", "\xc3\xa9\xa9", {Char(0xE9, 2), Stray}},
    };
    return cases;
}

TEST(Utf8Test, EachSequenceDecodesToItsCharacterOrItsErrorAndTheBytesToSkip) {
    for (const Case& c : Cases()) {
        // Names the row in a failure message; EXPECT lets the remaining rows run.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Steps(c.bytes), c.steps);
    }
}

TEST(Utf8Test, TheWholeTextDecodesAsItsStepsAndIsValidOnlyWithoutAnError) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.label);
        std::u32string expected;
        bool wellFormed = true;
        for (const Step& step : c.steps) {
            // One code point for each step, errors included: E0 80 AF must decode to three
            // replacement characters.
            expected.push_back(step.codePoint);
            wellFormed = wellFormed && step.error == Utf8Error::None;
        }
        EXPECT_EQ(DecodeUtf8(c.bytes), expected);
        EXPECT_EQ(IsValidUtf8(c.bytes), wellFormed);
        // Malformed rows cannot make the round trip, since their replacement characters encode as
        // EF BF BD and not as the bytes they came from.
        if (wellFormed) {
            EXPECT_EQ(EncodeUtf8(expected), c.bytes) << "well-formed text encodes back to itself";
        }
    }
}

// Surrogates and values above 0x10FFFF must come out as EF BF BD, the encoding of U+FFFD. 0xD7FF
// and 0x10FFFF lie just inside the limits and must keep their own encodings, which catches a range
// check that is off by one.
TEST(Utf8Test, EncodingNeverWritesWhatUtf8CannotCarry) {
    const std::vector<std::pair<char32_t, std::string>> cases = {
        {0xD800, "\xef\xbf\xbd"},     {0xDFFF, "\xef\xbf\xbd"}, {0x110000, "\xef\xbf\xbd"},
        {0xFFFFFFFF, "\xef\xbf\xbd"}, {0xD7FF, "\xed\x9f\xbf"}, {0x10FFFF, "\xf4\x8f\xbf\xbf"},
    };
    for (const auto& [codePoint, bytes] : cases) {
        // The cast makes the trace show a number; C++20 streams do not accept a char32_t.
        SCOPED_TRACE(static_cast<unsigned>(codePoint));
        std::string encoded = EncodeUtf8(std::u32string(1, codePoint));
        EXPECT_EQ(encoded, bytes);
        EXPECT_TRUE(IsValidUtf8(encoded));
    }
}

}  // namespace
}  // namespace text
