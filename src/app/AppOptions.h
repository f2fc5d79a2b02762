#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the command line asked for.
struct AppOptions {
    bool help = false;
    bool headless = false;
    bool automation = false;
    bool verbose = false;
    std::optional<std::uint64_t> seed;
    std::filesystem::path dataDir;
    int windowWidth = 540;
    int windowHeight = 960;
    // Run this long (virtual seconds when headless), then write the screenshot if asked, and quit.
    std::optional<double> duration;
    std::filesystem::path screenshot;
    // NAME=VALUE replacements of address settings, in the order given.
    std::vector<std::string> settings;
    // Play this many practice matches with the computer on every seat, headless, print the figures and quit.
    std::optional<int> simulate;
    std::optional<int> players;  // 4 when not given
    bool json = false;
    // Check this table's dice proof offline, print the outcome and quit.
    std::filesystem::path verifyTable;
};

struct AppOptionsResult {
    AppOptions options;
    std::string error;  // empty when the command line was good
};

AppOptionsResult ParseAppOptions(const std::vector<std::string>& arguments);
std::string AppUsage();
