#pragma once

#include "services/Utility.h"

#include <array>
#include <string>

// The statistics panel's lines for one game mode: the share of Classic, Quick and all matches won.
class PlayerStatistics {
public:
    enum class Kind { Classic = 0, Quick = 1, Average = 2 };
    static constexpr std::array<const char*, 3> KindNames{"Classic", "Quick", "Average"};
    static constexpr std::array<const char*, 3> LeadTexts{"Classic Mode Win Matches ", "Quick Mode Win Matches ",
                                                          "Average Win Matches "};

    struct Line {
        int wins = 0;
        int played = 0;
        float ratio = 0;   // wins / played, 0 before the first match
        std::string text;  // the lead text, "W/P", and the ratio
    };

    // One game mode's counters, indexed by MatchCounters.
    static Line LineOf(Kind kind, const std::array<int, MatchCounterCount>& counters);
    // "0" before the first match, else the ratio's shortest decimal form cut to five characters.
    static std::string RatioText(int wins, int played);
};
