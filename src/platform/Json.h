#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

// Objects keep their members in insertion order, so a record built field by field is written in field order.
using Json = nlohmann::ordered_json;

// Deeper text is refused before it is parsed: nothing the game sends or stores nests beyond a handful of
// levels, and the tree's copy, compare and write are recursive.
inline constexpr std::size_t kMaxJsonDepth = 128;

// A parsed value, or the reason it could not be parsed (which names the position and never quotes the text,
// since a body may carry a password). `value` is null when `error` is set.
struct JsonResult {
    Json value;
    std::string error;

    bool ok() const { return error.empty(); }
};

// Reads one JSON text. Never throws: malformed text, ill-formed UTF-8 and nesting deeper than kMaxJsonDepth
// come back as an error value.
JsonResult ParseJson(std::string_view text);

// Compact JSON text with every character outside printable ASCII (0x20-0x7E) written as a \uXXXX escape,
// characters above U+FFFF as a surrogate pair, ill-formed UTF-8 as \ufffd (one per maximal ill-formed
// subsequence), and only `"` and `\` given a backslash of their own. Never throws.
std::string WriteJson(const Json& value);

// The member called `name` of an object; null pointer when `object` is not an object or lacks the member.
const Json* FindMember(const Json& object, std::string_view name);

// The element at `index` of an array; null pointer when `array` is not an array or is shorter.
const Json* FindElement(const Json& array, std::size_t index);

// The text of a value: a string's own text or a number's decimal text ("12", "-3", "2.5"). Other kinds
// (null, booleans, objects, arrays) have no text.
std::optional<std::string> JsonText(const Json& value);

// JsonText of a member; empty when the member is missing, so a missing member and one without text both end
// the reading of an answer.
std::optional<std::string> MemberText(const Json& object, std::string_view name);

// The integer written in a value's text: optional sign and decimal digits only, within 64 bits. "7" and 7
// give 7; "7.5", 7.5, "", " 7" and true give nothing.
std::optional<std::int64_t> JsonInteger(const Json& value);

// True exactly when the value is JSON true: a stored 1 or "true" is not.
bool IsJsonTrue(const Json& value);

}  // namespace platform
