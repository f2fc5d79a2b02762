#pragma once

#include <istream>
#include <string>
#include <vector>

namespace unicodegen {

// Code points that share one general category ("Lu", "Nd", ...), in the order UnicodeData.txt lists them:
// a single line, or a "<..., First>" line with its "<..., Last>" line.
struct CategoryRun {
    char32_t first;
    char32_t last;
    std::string category;
};

// The runs of a file, or why it could not be read (naming the line).
struct UnicodeDataResult {
    std::vector<CategoryRun> runs;
    std::string error;

    bool ok() const { return error.empty(); }
};

// Reads UnicodeData.txt of the Unicode Character Database: one code point per line, fields separated by
// ";", the code point in hexadecimal first, the name second, the general category third. Large blocks of
// alike characters (CJK ideographs, Hangul syllables, surrogates, private use) are given only by their
// first and last code points, on two lines whose names end in ", First>" and ", Last>".
class UnicodeDataFile {
public:
    static UnicodeDataResult Read(std::istream& input);
};

}  // namespace unicodegen
