/*
 * Reads and writes JSON around the nlohmann library and offers lookups that return nothing instead
 * of throwing. Reading first scans the brackets for depth, then parses, and turns failures into an
 * error text. Writing walks the tree itself and builds pure ASCII output, leaving only the less
 * common kinds to the library. The lookups build on one another: a value is turned into text
 * first, and integers are read from that text, so 7 and "7" take the same path.
 */
#include "platform/Json.h"

#include "text/Utf8.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <system_error>

namespace platform {
namespace {

// Finds where the text first nests deeper than the limit, looking only at brackets outside strings; the
// parser itself judges everything else.
std::optional<std::size_t> FindExcessiveNesting(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string and brackets behind it are not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            // With a limit of 128, the 129th open bracket is the first refused, and its offset is
            // returned.
            if (++depth > kMaxJsonDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

// Worded like the library's own messages: lines and columns count from 1.
std::string DescribePosition(std::string_view text, std::size_t offset) {
    std::string_view before = text.substr(0, offset);
    std::size_t lineStart = before.rfind('\n');
    std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    std::size_t column = lineStart == std::string_view::npos ? offset + 1 : offset - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The library's message without its "[json.exception...]" tag and without the quoted token it last read,
// which may be a piece of a secret.
std::string DescribeParseError(const Json::parse_error& error) {
    std::string_view message = error.what();
    if (auto tagEnd = message.find("] "); tagEnd != std::string_view::npos) message.remove_prefix(tagEnd + 2);
    auto lastRead = message.find("; last read: '");
    if (lastRead == std::string_view::npos) return std::string(message);
    std::string described(message.substr(0, lastRead));
    // The token is cut out and the clause after it kept. Searching from the end finds that clause
    // even if the token holds the same words, and the +1 skips the token's closing quote.
    if (auto expected = message.rfind("'; expected "); expected != std::string_view::npos && expected > lastRead) {
        described += message.substr(expected + 1);
    }
    return described;
}

void AppendEscapedUnit(std::string& out, unsigned unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

void AppendEscapedCodePoint(std::string& out, char32_t codePoint) {
    if (codePoint >= 0x20 && codePoint <= 0x7E) {
        if (codePoint == '"' || codePoint == '\\') out += '\\';
        out += static_cast<char>(codePoint);
        return;
    }
    if (codePoint <= 0xFFFF) {
        AppendEscapedUnit(out, codePoint);
        return;
    }
    char32_t offset = codePoint - 0x10000;
    AppendEscapedUnit(out, 0xD800 + (offset >> 10));
    AppendEscapedUnit(out, 0xDC00 + (offset & 0x3FF));
}

// Bytes from 0x80 up fail whether char is signed or not: they are either negative or above 0x7E.
bool IsPlainAscii(char c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\'; }

void AppendString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        // Runs of plain characters are appended in one piece; only the character that ends a run
        // is decoded and escaped.
        std::size_t plainEnd = i;
        while (plainEnd < text.size() && IsPlainAscii(text[plainEnd])) ++plainEnd;
        out.append(text, i, plainEnd - i);
        if (plainEnd == text.size()) break;
        ::text::Utf8Sequence sequence = ::text::DecodeUtf8Sequence(text, plainEnd);
        AppendEscapedCodePoint(out, sequence.codePoint);
        i = plainEnd + sequence.length;
    }
    out += '"';
}

template <typename Integer>
void AppendInteger(std::string& out, Integer number) {
    // The longest 64-bit integers take 20 characters with their sign, so the conversion cannot run
    // out of room.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

// Strings are written here because the library's dump throws on ill-formed UTF-8 by default. Each
// level of nesting is one recursive call, which the depth limit of ParseJson bounds for parsed
// values.
void AppendValue(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::string: AppendString(out, value.get_ref<const Json::string_t&>()); return;
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [name, member] : value.items()) {
                if (!first) out += ',';
                first = false;
                AppendString(out, name);
                out += ':';
                AppendValue(out, member);
            }
            out += '}';
            return;
        }
        case Json::value_t::array: {
            out += '[';
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i > 0) out += ',';
                AppendValue(out, value[i]);
            }
            out += ']';
            return;
        }
        case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case Json::value_t::number_integer: AppendInteger(out, value.get<std::int64_t>()); return;
        case Json::value_t::number_unsigned: AppendInteger(out, value.get<std::uint64_t>()); return;
        case Json::value_t::null:
        case Json::value_t::discarded: out += "null"; return;
        default:
            // Floats (and binary values, which parsing never makes) cannot fail to dump: the library writes
            // them in its shortest round-trip form, NaN and infinities as null.
            out += value.dump();
            return;
    }
}

std::string FloatText(double number) {
    char buffer[512];
    // Fixed notation avoids exponents: 1e21 becomes 1 followed by 21 zeros, and 2.0 becomes "2".
    // The longest finite double needs fewer than 330 characters, so the buffer holds it.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    if (error != std::errc()) return Json(number).dump();
    return std::string(buffer, end);
}

}  // namespace

JsonResult ParseJson(std::string_view text) {
    if (auto position = FindExcessiveNesting(text)) {
        return {Json(), "JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels at " +
                            DescribePosition(text, *position)};
    }
    try {
        return {Json::parse(text), {}};
    } catch (const Json::parse_error& error) {
        return {Json(), DescribeParseError(error)};
    } catch (const std::exception& error) {
        return {Json(), std::string("JSON could not be read: ") + error.what()};
    }
}

std::string WriteJson(const Json& value) {
    std::string out;
    AppendValue(out, value);
    return out;
}

const Json* FindMember(const Json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(name);
    // The pointer leads into the object itself, so it is good only while the object lives and its
    // members are not changed.
    return found == object.end() ? nullptr : &*found;
}

const Json* FindElement(const Json& array, std::size_t index) {
    // The range is checked here because the library's const operator[] does not check it.
    if (!array.is_array() || index >= array.size()) return nullptr;
    return &array[index];
}

std::optional<std::string> JsonText(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string: return value.get_ref<const Json::string_t&>();
        case Json::value_t::number_integer: return std::to_string(value.get<std::int64_t>());
        // Unsigned values have their own case, so those above the signed range, up to
        // 18446744073709551615, keep their digits.
        case Json::value_t::number_unsigned: return std::to_string(value.get<std::uint64_t>());
        case Json::value_t::number_float: return FloatText(value.get<double>());
        default: return std::nullopt;
    }
}

std::optional<std::string> MemberText(const Json& object, std::string_view name) {
    const Json* member = FindMember(object, name);
    if (member == nullptr) return std::nullopt;
    return JsonText(*member);
}

std::optional<std::int64_t> JsonInteger(const Json& value) {
    std::optional<std::string> text = JsonText(value);
    if (!text || text->empty()) return std::nullopt;
    const char* begin = text->data();
    const char* end = begin + text->size();
    // from_chars takes a minus but no plus, so the plus is stepped over here. In "+-7" it stays,
    // and the conversion fails on it.
    if (*begin == '+' && text->size() > 1 && (*text)[1] != '-') ++begin;  // "+7" is still a plain integer
    std::int64_t number = 0;
    auto [stop, error] = std::from_chars(begin, end, number);
    // The whole text must be used up: "7.5" stops at the point and is refused, and
    // 9223372036854775808 is refused as out of range.
    if (error != std::errc() || stop != end || begin == end) return std::nullopt;
    return number;
}

// The type is tested first because get<bool> throws on other kinds.
bool IsJsonTrue(const Json& value) { return value.is_boolean() && value.get<bool>(); }

}  // namespace platform
