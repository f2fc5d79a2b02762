#include "tools/unicodegen/CategoryTables.h"
#include "tools/unicodegen/UnicodeDataFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace unicodegen {

void PrintTo(const CodePointRange& range, std::ostream* out) {
    *out << std::hex << "{" << static_cast<unsigned>(range.first) << ", " << static_cast<unsigned>(range.last) << "}";
}

namespace {

// Real lines of UnicodeData.txt, picked for what the generator must get right: letters of all five
// categories (three touching ones that join into one range), a mark and a symbol that split runs, a
// First>/Last> range that joins the single line after it, a surrogate range, and lines above the basic plane.
constexpr const char* kFixture =
    "0030;DIGIT ZERO;Nd;0;EN;;0;0;0;N;;;;;\n"
    "0031;DIGIT ONE;Nd;0;EN;;1;1;1;N;;;;;\n"
    "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n"
    "0042;LATIN CAPITAL LETTER B;Lu;0;L;;;;;N;;;;0062;\n"
    "0061;LATIN SMALL LETTER A;Ll;0;L;;;;;N;;;0041;;0041\n"
    "00B2;SUPERSCRIPT TWO;No;0;EN;<super> 0032;;2;2;N;SUPERSCRIPT DIGIT TWO;;;;\n"
    "00BA;MASCULINE ORDINAL INDICATOR;Lo;0;L;<super> 006F;;;;N;;;;;\n"
    "00BB;RIGHT-POINTING DOUBLE ANGLE QUOTATION MARK;Pf;0;ON;;;;;Y;RIGHT POINTING GUILLEMET;;;;\n"
    "01C4;LATIN CAPITAL LETTER DZ WITH CARON;Lu;0;L;<compat> 0044 017D;;;;N;LATIN CAPITAL LETTER D Z "
    "HACEK;;;01C6;01C5\n"
    "01C5;LATIN CAPITAL LETTER D WITH SMALL LETTER Z WITH CARON;Lt;0;L;<compat> 0044 017E;;;;N;;;01C4;01C6;01C5\n"
    "01C6;LATIN SMALL LETTER DZ WITH CARON;Ll;0;L;<compat> 0064 017E;;;;N;LATIN SMALL LETTER D Z HACEK;;01C4;;01C5\n"
    "02B0;MODIFIER LETTER SMALL H;Lm;0;L;<super> 0068;;;;N;;;;;\n"
    "0300;COMBINING GRAVE ACCENT;Mn;230;NSM;;;;;N;NON-SPACING GRAVE;;;;\n"
    "16EE;RUNIC ARLAUG SYMBOL;Nl;0;L;;;;17;N;;;;;\n"
    "3400;<CJK Ideograph Extension A, First>;Lo;0;L;;;;;N;;;;;\n"
    "4DBF;<CJK Ideograph Extension A, Last>;Lo;0;L;;;;;N;;;;;\n"
    "4DC0;HEXAGRAM FOR THE CREATIVE HEAVEN;So;0;ON;;;;;N;;;;;\n"
    "4E00;<CJK Ideograph, First>;Lo;0;L;;;;;N;;;;;\n"
    "9FFF;<CJK Ideograph, Last>;Lo;0;L;;;;;N;;;;;\n"
    "A000;YI SYLLABLE IT;Lo;0;L;;;;;N;;;;;\n"
    "D800;<Non Private Use High Surrogate, First>;Cs;0;L;;;;;N;;;;;\n"
    "DB7F;<Non Private Use High Surrogate, Last>;Cs;0;L;;;;;N;;;;;\n"
    "FF10;FULLWIDTH DIGIT ZERO;Nd;0;EN;<wide> 0030;0;0;0;N;;;;;\n"
    "10400;DESERET CAPITAL LETTER LONG I;Lu;0;L;;;;;N;;;;10428;\n"
    "1D7CE;MATHEMATICAL BOLD DIGIT ZERO;Nd;0;EN;<font> 0030;0;0;0;N;;;;;\n";

UnicodeDataResult ReadText(const std::string& text) {
    std::istringstream input(text);
    return UnicodeDataFile::Read(input);
}

CategoryTables FixtureTables() {
    UnicodeDataResult read = ReadText(kFixture);
    EXPECT_TRUE(read.ok()) << read.error;
    return CategoryTables::FromRuns(read.runs);
}

TEST(UnicodeDataFileTest, ReadsOneRunPerLineAndOneForEachFirstLastPair) {
    std::string crlf;
    for (char c : std::string(kFixture)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {std::string(kFixture), crlf}) {
        UnicodeDataResult read = ReadText(text);
        ASSERT_TRUE(read.ok()) << read.error;
        ASSERT_EQ(read.runs.size(), 22u);
        EXPECT_EQ(read.runs[0].first, 0x30u);
        EXPECT_EQ(read.runs[0].category, "Nd");
        const CategoryRun& cjk = read.runs[14];
        EXPECT_EQ(cjk.first, 0x3400u);
        EXPECT_EQ(cjk.last, 0x4DBFu);
        EXPECT_EQ(cjk.category, "Lo");
        EXPECT_EQ(read.runs.back().first, 0x1D7CEu);
        EXPECT_EQ(read.runs.back().last, 0x1D7CEu);
    }
}

TEST(UnicodeDataFileTest, RefusesAFileItCannotReadNamingTheLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0041;LATIN CAPITAL LETTER A\n", "line 1: fewer than three fields"},
        {"0041;A;Lu;\nG041;B;Lu;\n", "line 2: the code point is not"},
        {"041;A;Lu;\n", "line 1: the code point is not"},
        {"110000;A;Lu;\n", "line 1: the code point is not"},
        {"0041;A;L;\n", "line 1: the general category is not two letters"},
        {"0041;A;Lu;\n0041;A;Lu;\n", "line 2: the code points do not ascend"},
        {"0042;B;Lu;\n0041;A;Lu;\n", "line 2: the code points do not ascend"},
        {"3400;<CJK Ideograph Extension A, First>;Lo;\n3401;X;Lo;\n", "line 2: a range's First> line is not followed"},
        {"4DBF;<CJK Ideograph Extension A, Last>;Lo;\n", "line 1: a range's Last> line has no First>"},
        {"3400;<CJK, First>;Lo;\n4DBF;<CJK, Last>;Cn;\n", "line 2: a range's Last> line has another category"},
        {"0041;A;Lu;\n3400;<CJK, First>;Lo;\n", "line 2: the file ends inside a First>/Last> range"},
        {"", "the file lists no code points"},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text);
        UnicodeDataResult read = ReadText(text);
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.runs.empty());
        EXPECT_EQ(read.error.rfind(error, 0), 0u) << read.error;
    }
}

TEST(CategoryTablesTest, EachClassHoldsTheBasicPlanesTouchingRunsJoined) {
    CategoryTables tables = FixtureTables();
    EXPECT_EQ(tables.Letters(), (std::vector<CodePointRange>{{0x41, 0x42},
                                                             {0x61, 0x61},
                                                             {0xBA, 0xBA},
                                                             {0x1C4, 0x1C6},
                                                             {0x2B0, 0x2B0},
                                                             {0x3400, 0x4DBF},
                                                             {0x4E00, 0xA000}}));
    EXPECT_EQ(tables.DecimalDigits(), (std::vector<CodePointRange>{{0x30, 0x31}, {0xFF10, 0xFF10}}));
    EXPECT_EQ(tables.Numbers(),
              (std::vector<CodePointRange>{{0x30, 0x31}, {0xB2, 0xB2}, {0x16EE, 0x16EE}, {0xFF10, 0xFF10}}));
}

TEST(CategoryTablesTest, TheSourceNamesItsVersionAndWritesSixRangesALine) {
    std::string source = FixtureTables().WriteSource("9.9.9");
    EXPECT_EQ(source.rfind("// Generated by tools/unicodegen from UnicodeData.txt of Unicode 9.9.9; do not edit.", 0),
              0u)
        << source;
    EXPECT_NE(source.find("tools/unicodegen/regenerate VERSION"), std::string::npos);
    EXPECT_NE(
        source.find("constexpr Range Letters[] = {\n"
                    "    {0x0041, 0x0042}, {0x0061, 0x0061}, {0x00BA, 0x00BA}, {0x01C4, 0x01C6}, {0x02B0, 0x02B0}, "
                    "{0x3400, 0x4DBF},\n"
                    "    {0x4E00, 0xA000},\n"
                    "};\n"),
        std::string::npos)
        << source;
    EXPECT_NE(source.find("constexpr Range DecimalDigits[] = {\n    {0x0030, 0x0031}, {0xFF10, 0xFF10},\n};\n"),
              std::string::npos);
    EXPECT_NE(source.find("constexpr Range Numbers[] = {\n"
                          "    {0x0030, 0x0031}, {0x00B2, 0x00B2}, {0x16EE, 0x16EE}, {0xFF10, 0xFF10},\n};\n"),
              std::string::npos);
    for (const char* function :
         {"UnicodeCategories::IsLetter", "UnicodeCategories::IsDecimalDigit", "UnicodeCategories::IsNumber"}) {
        EXPECT_NE(source.find(function), std::string::npos) << function;
    }
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

// The first line where two texts differ, shown from both, or empty when they are equal.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream left(expected), right(actual);
    std::string leftLine, rightLine;
    for (int number = 1;; ++number) {
        bool hasLeft = static_cast<bool>(std::getline(left, leftLine));
        bool hasRight = static_cast<bool>(std::getline(right, rightLine));
        if (!hasLeft && !hasRight) return expected == actual ? "" : "the texts differ in their last line's end";
        if (hasLeft != hasRight || leftLine != rightLine) {
            return "line " + std::to_string(number) + ":\n  generated: " + (hasLeft ? leftLine : "(none)") +
                   "\n  committed: " + (hasRight ? rightLine : "(none)");
        }
    }
}

// The committed tables are the generator's output for the installed Unicode data, so nobody edits them by
// hand and a regeneration is never forgotten half-way.
TEST(CategoryTablesTest, TheCommittedSourceIsWhatTheGeneratorWritesFromTheInstalledData) {
    const std::filesystem::path data = "/usr/share/unicode/UnicodeData.txt";
    ASSERT_TRUE(std::filesystem::exists(data)) << data << " is missing: scripts/install-deps installs unicode-data";
    const std::string committed =
        ReadFile(std::filesystem::path(QUILLA_SOURCE_DIR) / "src/services/UnicodeCategories.cpp");
    // The header names the version the file was made for: "... of Unicode 15.0.0; do not edit."
    const std::string before = "of Unicode ";
    const std::size_t start = committed.find(before);
    const std::size_t end = committed.find(';', start);
    ASSERT_TRUE(start != std::string::npos && end != std::string::npos) << "no version in the header";
    const std::string version = committed.substr(start + before.size(), end - start - before.size());
    std::ifstream input(data);
    UnicodeDataResult read = UnicodeDataFile::Read(input);
    ASSERT_TRUE(read.ok()) << read.error;
    std::string generated = CategoryTables::FromRuns(read.runs).WriteSource(version);
    EXPECT_EQ(FirstDifference(generated, committed), "")
        << "run tools/unicodegen/regenerate " << version << " (or the installed data's version)";
}

}  // namespace
}  // namespace unicodegen
