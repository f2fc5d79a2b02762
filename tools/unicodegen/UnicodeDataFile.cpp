/*
 * Parses semicolon-separated character data into runs of code points, each with its category. Read
 * goes through the stream line by line and ParseLine cuts out the first three fields, while a
 * First> line is held back until its Last> line completes the run. The first problem ends the
 * reading, and a result never carries both runs and an error.
 */
#include "tools/unicodegen/UnicodeDataFile.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace unicodegen {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;

// The name and category are views into the text that was parsed, so they hold only until Read
// fetches the next line.
struct Line {
    char32_t codePoint;
    std::string_view name;
    std::string_view category;
};

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::optional<char32_t> ParseCodePoint(std::string_view hex) {
    if (hex.size() < 4 || hex.size() > 6) return std::nullopt;
    unsigned value = 0;
    auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    // Comparing the end pointer rejects partly parsed fields: for 00G1 the conversion succeeds but
    // stops at the G.
    if (error != std::errc() || end != hex.data() + hex.size() || value > kLastCodePoint) return std::nullopt;
    return static_cast<char32_t>(value);
}

// The first three fields of a line, or the reason it is not a line of the file.
std::optional<Line> ParseLine(std::string_view text, std::string& error) {
    std::size_t nameStart = text.find(';');
    std::size_t categoryStart = nameStart == std::string_view::npos ? nameStart : text.find(';', nameStart + 1);
    if (categoryStart == std::string_view::npos) {
        error = "fewer than three fields";
        return std::nullopt;
    }
    std::size_t categoryEnd = text.find(';', categoryStart + 1);
    std::optional<char32_t> codePoint = ParseCodePoint(text.substr(0, nameStart));
    if (!codePoint) {
        error = "the code point is not 4 to 6 hexadecimal digits up to 10FFFF";
        return std::nullopt;
    }
    // For "0041;LATIN CAPITAL LETTER A;Lu;0" the separators are at 4, 27 and 30, so the length is
    // 30 - 27 - 1 = 2. Without a third separator the length is huge and substr cuts it at the end
    // of the text.
    std::string_view category = text.substr(categoryStart + 1, categoryEnd - categoryStart - 1);
    if (category.size() != 2) {
        error = "the general category is not two letters";
        return std::nullopt;
    }
    return Line{*codePoint, text.substr(nameStart + 1, categoryStart - nameStart - 1), category};
}

std::string AtLine(std::size_t number, std::string_view problem) {
    return "line " + std::to_string(number) + ": " + std::string(problem);
}

}  // namespace

UnicodeDataResult UnicodeDataFile::Read(std::istream& input) {
    UnicodeDataResult result;
    std::optional<CategoryRun> openRange;  // a First> line waiting for its Last>
    std::optional<char32_t> previous;
    std::string text;
    std::size_t number = 0;
    while (std::getline(input, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::string problem;
        std::optional<Line> line = ParseLine(text, problem);
        if (!line) return {{}, AtLine(number, problem)};
        // Requiring a strict rise also rejects duplicates, and keeps the finished runs in order
        // and free of overlap.
        if (previous && line->codePoint <= *previous) return {{}, AtLine(number, "the code points do not ascend")};
        previous = line->codePoint;
        bool isLast = EndsWith(line->name, ", Last>");
        // This also catches a second First> line while a range is still open.
        if (openRange && !isLast) return {{}, AtLine(number, "a range's First> line is not followed by its Last>")};
        if (!openRange && isLast) return {{}, AtLine(number, "a range's Last> line has no First> line before it")};
        if (isLast) {
            if (line->category != openRange->category)
                return {{}, AtLine(number, "a range's Last> line has another category than its First>")};
            // First> at 3400 and Last> at 4DBF, both Lo, become the one run 3400 to 4DBF.
            openRange->last = line->codePoint;
            result.runs.push_back(*openRange);
            openRange.reset();
            continue;
        }
        // The category is copied into a string because an open range outlives the line buffer its
        // view points into.
        CategoryRun run{line->codePoint, line->codePoint, std::string(line->category)};
        if (EndsWith(line->name, ", First>"))
            openRange = run;
        else
            result.runs.push_back(run);
    }
    if (openRange) return {{}, AtLine(number, "the file ends inside a First>/Last> range")};
    if (result.runs.empty()) return {{}, "the file lists no code points"};
    return result;
}

}  // namespace unicodegen
