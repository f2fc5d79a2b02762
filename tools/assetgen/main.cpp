/*
 * Turns the command line into an output folder and a list of name prefixes, hands both to
 * AssetGenerator and maps the outcome to an exit status: 0 for success, 1 for a failed run, 2 for
 * wrong usage.
 */
#include "tools/assetgen/AssetGenerator.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

void PrintUsage() {
    std::cerr << "usage: quilla-assetgen --output FOLDER [--only NAME_PREFIX]...\n"
                 "Draws every picture and synthesizes every sound of the game into FOLDER, with manifest.json\n"
                 "and templates/generated/MatchWayPoints.json. --only limits the pictures and sounds made to the\n"
                 "names with one of the given prefixes (for looking at a few while working on them).\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string output;
    std::vector<std::string> onlyPrefixes;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // An option in last place has no value, so it drops to the usage branch below.
        bool hasValue = i + 1 < arguments.size();
        if (arguments[i] == "--output" && hasValue) {
            // Stepping the index here keeps the value from being read as an option; a repeated
            // --output replaces the earlier one.
            output = arguments[++i];
        } else if (arguments[i] == "--only" && hasValue) {
            onlyPrefixes.push_back(arguments[++i]);
        } else {
            PrintUsage();
            return 2;
        }
    }
    if (output.empty()) {
        PrintUsage();
        return 2;
    }
    assetgen::AssetGenerator generator(output, onlyPrefixes);
    return generator.Run() ? 0 : 1;
}
