#pragma once

#include "tools/unicodegen/UnicodeDataFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace unicodegen {

struct CodePointRange {
    char32_t first;
    char32_t last;

    bool operator==(const CodePointRange&) const = default;
};

// The classes services/UnicodeCategories answers for, over the basic plane (the validators look at one
// UTF-16 code unit at a time), each as ascending runs with no two runs touching.
class CategoryTables {
public:
    static constexpr char32_t kLastBasicPlaneCodePoint = 0xFFFF;

    static CategoryTables FromRuns(const std::vector<CategoryRun>& runs);

    const std::vector<CodePointRange>& Letters() const { return letters_; }              // Lu, Ll, Lt, Lm, Lo
    const std::vector<CodePointRange>& DecimalDigits() const { return decimalDigits_; }  // Nd
    const std::vector<CodePointRange>& Numbers() const { return numbers_; }              // Nd, Nl, No

    // services/UnicodeCategories.cpp, whole, as clang-format leaves it.
    std::string WriteSource(std::string_view unicodeVersion) const;

private:
    std::vector<CodePointRange> letters_;
    std::vector<CodePointRange> decimalDigits_;
    std::vector<CodePointRange> numbers_;
};

}  // namespace unicodegen
