// What the back end takes as plain text (names, e-mail addresses, bank details): well-formed UTF-8 without
// control characters. A lenient decoder once let overlong forms and surrogates into the database.
#include <gtest/gtest.h>

#include <string>

#include "server/http/InputRules.h"

namespace server::http {
namespace {

TEST(InputRulesTest, PlainTextIsStrictUtf8WithoutControlCharacters) {
    const struct {
        const char* name;
        std::string text;
        bool plain;
    } cases[] = {
        {"ASCII", "Asha Rao", true},
        {"Devanagari", "\xE0\xA4\x86\xE0\xA4\xB6\xE0\xA4\xBE", true},
        {"an emoji", "Asha \xF0\x9F\x98\x80", true},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"a tab", "Asha\tRao", false},
        {"DEL", "Asha\x7F", false},
        {"a NUL", std::string("Asha\0", 5), false},
        {"overlong slash C0 AF",
         "a\xC0\xAF"
         "b",
         false},
        {"overlong three-byte NUL", "\xE0\x80\x80", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a stray continuation", "a\x80", false},
        {"cut short", "a\xE2\x82", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(InputRules::IsPlainText(test.text), test.plain);
    }
}

}  // namespace
}  // namespace server::http
