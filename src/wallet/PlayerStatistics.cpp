/*
 * Turns one game mode's win and loss counters into a statistics line: LineOf picks the counters
 * for the kind asked for and builds the numbers and text, with RatioText writing the ratio.
 */
#include "wallet/PlayerStatistics.h"

#include <charconv>

namespace {

int CounterOf(const std::array<int, MatchCounterCount>& counters, MatchCounters counter) {
    return counters[static_cast<std::size_t>(ToNumber(counter))];
}

}  // namespace

PlayerStatistics::Line PlayerStatistics::LineOf(Kind kind, const std::array<int, MatchCounterCount>& counters) {
    int classicWins = CounterOf(counters, MatchCounters::ClassicWin);
    int quickWins = CounterOf(counters, MatchCounters::QuickWin);
    int classicLosses = CounterOf(counters, MatchCounters::ClassicLose);
    int quickLosses = CounterOf(counters, MatchCounters::QuickLose);
    Line line;
    switch (kind) {
        case Kind::Classic:
            line.wins = classicWins;
            line.played = classicWins + classicLosses;
            break;
        case Kind::Quick:
            line.wins = quickWins;
            line.played = quickWins + quickLosses;
            break;
        case Kind::Average:
            line.wins = classicWins + quickWins;
            // line.wins already holds both modes here, so it must be set first. Classic 3 won and
            // 1 lost with Quick 2 won and 4 lost gives wins 5, played 5 + 1 + 4 = 10 and ratio
            // 0.5.
            line.played = line.wins + classicLosses + quickLosses;
            break;
    }
    // No match played would divide by zero, so the ratio stays 0.
    line.ratio = line.played == 0 ? 0.0f : static_cast<float>(line.wins) / static_cast<float>(line.played);
    line.text = std::string(LeadTexts[static_cast<std::size_t>(kind)]) + std::to_string(line.wins) + "/" +
                std::to_string(line.played) + " (" + RatioText(line.wins, line.played) + "%)";
    return line;
}

std::string PlayerStatistics::RatioText(int wins, int played) {
    if (played == 0) return "0";
    float ratio = static_cast<float>(wins) / static_cast<float>(played);
    char shortest[32];
    // Fixed notation keeps exponents out of the text.
    auto [end, error] = std::to_chars(shortest, shortest + sizeof shortest, ratio, std::chars_format::fixed);
    std::string text = error == std::errc() ? std::string(shortest, end) : std::to_string(ratio);
    // Cuts without rounding: 2 of 3 is "0.6666667" and becomes "0.666", while 1 of 2 stays "0.5".
    return text.substr(0, 5);
}
