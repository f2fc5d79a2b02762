/*
 * Checks the JSON layer from text to value and back. The writer cases compare WriteJson output
 * byte for byte, the reader cases look at both outcomes of ParseJson, and the member cases parse a
 * small text first and then query the value through FindMember, FindElement, MemberText, JsonText,
 * JsonInteger and IsJsonTrue. Those last cases therefore depend on a working parser: a refused
 * text leaves a null value, which the lookups would then be given. Tables of cases share one loop,
 * with a trace label that names the failing row.
 */
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
namespace {

struct EscapeCase {
    const char* label;
    // A std::string and not a char pointer, because one input holds a NUL byte in the middle. That
    // row passes the length 3 explicitly; a plain literal would stop at "a".
    std::string input;
    std::string written;
};

TEST(JsonWriterTest, EscapesEverythingOutsidePrintableAsciiAsUnicodeEscapes) {
    const std::vector<EscapeCase> cases = {
        {"empty", "", R"("")"},
        {"plain ascii", "Guest 42", R"("Guest 42")"},
        {"quote", "say \"hi\"", R"("say \"hi\"")"},
        {"backslash", "a\\b", R"("a\\b")"},
        {"slash stays", "a/b", R"("a/b")"},
        {"tilde and space stay", " ~", R"(" ~")"},
        {"newline", "a\nb", R"("a\u000ab")"},
        {"tab", "\t", R"("\u0009")"},
        {"carriage return", "\r", R"("\u000d")"},
        {"backspace and form feed", "\b\f", R"("\u0008\u000c")"},
        {"nul inside", std::string("a\0b", 3), R"("a\u0000b")"},
        {"unit separator", "\x1f", R"("\u001f")"},
        {"delete", "\x7f", R"("\u007f")"},
        {"two-byte letter", "\xc3\xa9", R"("\u00e9")"},
        {"rupee sign",
         "\xe2\x82\xb9"
         "10",
         R"("\u20b910")"},
        {"emoji as surrogate pair", "\xf0\x9f\x98\x80", R"("\ud83d\ude00")"},
        {"last code point", "\xf4\x8f\xbf\xbf", R"("\udbff\udfff")"},
        {"lone invalid byte",
         "a\xff"
         "b",
         R"("a\ufffdb")"},
        {"lone continuation byte", "\x80", R"("\ufffd")"},
        {"truncated at end", "\xc3", R"("\ufffd")"},
        {"truncated before ascii", "\xc3(", R"("\ufffd(")"},
        {"truncated three-byte sequence", "\xe2\x82x", R"("\ufffdx")"},
        {"overlong slash", "\xc0\xaf", R"("\ufffd\ufffd")"},
        {"overlong three-byte", "\xe0\x80\xaf", R"("\ufffd\ufffd\ufffd")"},
        {"encoded surrogate", "\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
        {"above last code point", "\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
    };
    for (const EscapeCase& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        EXPECT_EQ(WriteJson(Json(testCase.input)), testCase.written);
    }
}

// Members must come out in the order they were assigned, not sorted: the inner object keeps "b"
// before "a". The comparison is on the whole text, so an added space or line break fails it too.
TEST(JsonWriterTest, WritesMembersCompactlyInInsertionOrderWithEscapedNames) {
    Json record = Json::object();
    record["userId"] = "7";
    record["userName"] = nullptr;
    // Text made of digits must stay a quoted string; written as a number, "000" would lose its
    // zeros.
    record["coins"] = "000";
    record["loginType"] = 2;
    record["isKycApproved"] = false;
    record["ratio"] = 2.5;
    record["\xd0\xba"] = -3;
    record["winMatches"] = Json::array({1, 0, Json::object({{"b", true}, {"a", Json::array()}})});
    EXPECT_EQ(WriteJson(record), R"({"userId":"7","userName":null,"coins":"000","loginType":2,"isKycApproved":false,)"
                                 R"("ratio":2.5,"\u043a":-3,"winMatches":[1,0,{"b":true,"a":[]}]})");
    // A default-constructed Json is null, not an empty object, so the two are checked apart.
    EXPECT_EQ(WriteJson(Json()), "null");
    EXPECT_EQ(WriteJson(Json::object()), "{}");
}

// Outside strings the writer has to agree with the library's own dump(), including the awkward
// numbers: both ends of the 64-bit ranges, the sign of -0.0, the ".0" that keeps 1.0 a
// floating-point number, and NaN, which JSON cannot express and which becomes null.
TEST(JsonWriterTest, WritesScalarsAsTheLibraryDoes) {
    const std::vector<std::pair<Json, std::string>> cases = {
        {Json(0), "0"},
        {Json(INT64_MIN), "-9223372036854775808"},
        {Json(UINT64_MAX), "18446744073709551615"},
        {Json(1.0), "1.0"},
        {Json(-0.0), "-0.0"},
        {Json(0.1), "0.1"},
        {Json(1e300), "1e+300"},
        {Json(std::nan("")), "null"},
        {Json(true), "true"},
        {Json(nullptr), "null"},
    };
    for (const auto& [value, written] : cases) {
        SCOPED_TRACE(written);
        EXPECT_EQ(WriteJson(value), written);
        // Comparing with dump() as well as with the literal shows whether a mismatch comes from
        // the writer or from a change in the library's number format.
        EXPECT_EQ(WriteJson(value), value.dump());
    }
}

// Escaping must lose nothing: multi-byte letters, a surrogate pair, a newline and quotes all have
// to be restored by the parser, in names as well as in values.
TEST(JsonWriterTest, WrittenTextParsesBackToTheSameValue) {
    Json value = Json::object();
    value["name"] = "\xe0\xa4\xb2\xe0\xa5\x82\xe0\xa4\xa1\xe0\xa5\x8b \xf0\x9f\x8e\xb2\n\"quoted\"";
    // The last element is the largest unsigned 64-bit number. It does not fit a signed one, so a
    // reader limited to int64 or going through double would not give it back.
    value["nested"] = Json::array({Json::object({{"\xf0\x9f\x98\x80", 1}}), nullptr, 18446744073709551615u});
    JsonResult parsed = ParseJson(WriteJson(value));
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.value, value);
}

// A refused text gives a null value and an error that holds a column position. The error must not
// repeat the input, since the text may carry a password; the last two rows break the syntax right
// after one, where an echo of the last token would show it.
TEST(JsonReaderTest, RefusesMalformedTextWithAPositionAndWithoutQuotingIt) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"unclosed object", "{\"a\":1"},
        {"missing value", "{\"a\":}"},
        {"bad literal", "tru"},
        {"trailing comma", "[1,]"},
        {"text after the value", "{\"a\":1} x"},
        {"ill-formed UTF-8 in a string", "\"\xff\""},
        {"raw control character", "\"a\x01\""},
        {"unescaped newline", "\"a\nb\""},
        {"lone surrogate escape", R"("\ud800")"},
        {"secret in an unterminated string", "{\"password\":\"hunter2"},
        {"secret before a control character", "{\"password\":\"hunter2\x02\"}"},
    };
    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        JsonResult result = ParseJson(text);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.value.is_null());
        EXPECT_NE(result.error.find(", column "), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find("hunter2"), std::string::npos) << result.error;
    }
}

// A text nested exactly kMaxJsonDepth deep is accepted and one level more is refused. The depth
// counts open containers, so brackets inside a string must not add to it.
TEST(JsonReaderTest, LimitsNestingButNotBracketsInsideStrings) {
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(ParseJson(nested(kMaxJsonDepth)).ok());
    JsonResult tooDeep = ParseJson("\n" + nested(kMaxJsonDepth + 1));
    EXPECT_FALSE(tooDeep.ok());
    EXPECT_NE(tooDeep.error.find("line 2, column 129"), std::string::npos) << tooDeep.error;
    EXPECT_FALSE(ParseJson(std::string(100000, '{')).ok());

    // The escaped quote in the text does not end the string, so the brace after it is still
    // content. The decoded string has 500 brackets, one quote and one brace, 502 characters.
    JsonResult bracketsInText = ParseJson("[\"" + std::string(500, '[') + "\\\"{\"]");
    ASSERT_TRUE(bracketsInText.ok()) << bracketsInText.error;
    EXPECT_EQ(bracketsInText.value[0].get<std::string>().size(), 502u);
}

TEST(JsonReaderTest, KeepsMemberOrderOfTheText) {
    JsonResult result = ParseJson(R"({"z":1,"a":2,"m":{"y":null,"b":true}})");
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(WriteJson(result.value), R"({"z":1,"a":2,"m":{"y":null,"b":true}})");
}

TEST(JsonMemberTest, FindsMembersByNameAndElementsByIndex) {
    Json answer = ParseJson(R"({"status":true,"result":null,"list":[10,"x"]})").value;
    // A member whose value is null is found, and a missing one gives a null pointer. The assertion
    // stops the test before the next line dereferences the result.
    ASSERT_NE(FindMember(answer, "result"), nullptr);
    EXPECT_TRUE(FindMember(answer, "result")->is_null());
    EXPECT_EQ(FindMember(answer, "missing"), nullptr);
    // Asking an array for a member, or an object for an element, gives a null pointer like any
    // other miss.
    EXPECT_EQ(FindMember(answer["list"], "status"), nullptr);

    const Json& list = answer["list"];
    ASSERT_NE(FindElement(list, 1), nullptr);
    EXPECT_EQ(*FindElement(list, 1), "x");
    EXPECT_EQ(FindElement(list, 2), nullptr);
    EXPECT_EQ(FindElement(answer, 0), nullptr);

    // MemberText makes no difference between a missing member, a null member and a value that is
    // not an object: all three give nullopt.
    EXPECT_EQ(MemberText(answer, "missing"), std::nullopt);
    EXPECT_EQ(MemberText(answer, "result"), std::nullopt);
    EXPECT_EQ(MemberText(Json("not an object"), "status"), std::nullopt);
}

// Numbers are spelled out without exponent or needless fraction: 10.0 gives "10" and 1e21 gives
// its 22 digits. An empty string is still a text, unlike null, booleans and containers, which have
// none.
TEST(JsonMemberTest, TextOfAValueIsItsStringOrTheDecimalTextOfItsNumber) {
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {R"("abc")", "abc"},
        {R"("")", ""},
        {"12", "12"},
        {"-3", "-3"},
        {"2.5", "2.5"},
        {"10.0", "10"},
        {"0.1", "0.1"},
        {"1e21", "1000000000000000000000"},
        {"18446744073709551615", "18446744073709551615"},
        {"null", std::nullopt},
        {"true", std::nullopt},
        {"{}", std::nullopt},
        {"[1]", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(JsonText(ParseJson(text).value), expected);
    }
}

// Strings and numbers follow the same rule, that the whole text must be one decimal integer within
// int64. 10.0 passes because its text is "10"; 7.5 is refused instead of rounded. One leading sign
// is allowed, but not spaces, a sign without digits, or hexadecimal.
TEST(JsonMemberTest, IntegerIsReadFromTheValueText) {
    const std::vector<std::pair<const char*, std::optional<std::int64_t>>> cases = {
        {"7", 7},
        {R"("7")", 7},
        {R"("-12")", -12},
        {R"("+7")", 7},
        {"10.0", 10},
        {"-9223372036854775808", INT64_MIN},
        {R"("7.5")", std::nullopt},
        {"7.5", std::nullopt},
        {R"("")", std::nullopt},
        {R"(" 7")", std::nullopt},
        {R"("7 ")", std::nullopt},
        {R"("+-7")", std::nullopt},
        {R"("+")", std::nullopt},
        {R"("-")", std::nullopt},
        {R"("0x10")", std::nullopt},
        {R"("99999999999999999999")", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(JsonInteger(ParseJson(text).value), expected);
    }
}

// No conversion takes place: the number 1, the string "true" and an array holding true all count
// as false.
TEST(JsonMemberTest, OnlyJsonTrueIsTrue) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"true", true}, {"false", false}, {"1", false}, {R"("true")", false}, {"null", false}, {"[true]", false},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(IsJsonTrue(ParseJson(text).value), expected);
    }
}

}  // namespace
}  // namespace platform
