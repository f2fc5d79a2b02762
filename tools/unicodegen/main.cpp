/*
 * Reads the data file into runs, turns the runs into category tables and writes those out as one
 * source text. Exit status 2 means a wrong argument count, and 1 means input that cannot be opened
 * or parsed, or a failed write.
 */
#include "tools/unicodegen/CategoryTables.h"
#include "tools/unicodegen/UnicodeDataFile.h"

#include <fstream>
#include <iostream>
#include <string>

// Writes services/UnicodeCategories.cpp from the Unicode Character Database's UnicodeData.txt. Run by hand
// when the Unicode version changes, never at build time: the generated file is committed.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: quilla-unicodegen UNICODE_DATA_TXT UNICODE_VERSION OUTPUT_CPP\n"
                     "for example: quilla-unicodegen /usr/share/unicode/UnicodeData.txt 15.0.0 "
                     "src/services/UnicodeCategories.cpp\n";
        return 2;
    }
    const std::string dataFile = argv[1];
    std::ifstream input(dataFile);
    if (!input) {
        std::cerr << "quilla-unicodegen: cannot open " << dataFile << "\n";
        return 1;
    }
    unicodegen::UnicodeDataResult read = unicodegen::UnicodeDataFile::Read(input);
    if (!read.ok()) {
        std::cerr << "quilla-unicodegen: " << dataFile << ": " << read.error << "\n";
        return 1;
    }
    std::string source = unicodegen::CategoryTables::FromRuns(read.runs).WriteSource(argv[2]);
    // Opening truncates the target, so it waits until parsing has succeeded and bad input leaves
    // an existing file untouched.
    std::ofstream output(argv[3], std::ios::binary | std::ios::trunc);
    output << source;
    // Closing flushes the buffered text, so the check below also sees errors that appear only
    // then, such as a full disk.
    output.close();
    if (!output) {
        std::cerr << "quilla-unicodegen: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
