// The nesting guard that runs before any packet data is parsed: brackets inside strings never count, and a
// stray closing bracket never gives room for deeper nesting after it.
#include <gtest/gtest.h>

#include <string>

#include "socketio/JsonNesting.h"

namespace socketio {
namespace {

std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonNestingTest, CountsOnlyTheBracketsOfTheDataItself) {
    const struct {
        const char* name;
        std::string json;
        bool isTooDeep;
    } cases[] = {
        {"no brackets", "42", false},
        {"at the limit", Nested(4), false},
        {"one past the limit", Nested(5), true},
        {"objects and arrays alike", "{\"a\":[{\"b\":[{}]}]}", true},
        {"siblings do not add up", "[[[]],[[]],[[]],[[]],[[]]]", false},
        {"brackets inside a string", "[\"[[[[[[[[\"]", false},
        {"an escaped quote keeps the string open", "[\"\\\"[[[[[[\"]", false},
        {"an escaped backslash closes it", "[\"\\\\\",[[[[[]]]]]]", true},
        {"stray closers first", "]]]]]]" + std::string(5, '['), true},
        {"stray closers in between", "[]]]]][[[[[", true},
        {"stray closers, then shallow data", "]]][[]", false},
        {"unclosed, within the limit", "[[[[", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(NestsDeeperThan(test.json, 4), test.isTooDeep);
    }
}

}  // namespace
}  // namespace socketio
