#pragma once

#include <cstdint>

namespace rules {

// The computer opponent's situations, in the order in which it tries them; the values are the rows of the
// stored table.
enum class ActionStates : std::int32_t {
    Open = 0,
    Kill = 1,
    Pass = 2,
    InDangerOnWinningPos = 3,
    WinningTokenToSafe = 4,
    NormalTokenToSafe = 5,
    InDangerOnNormalPos = 6,
    Chase = 7,
    Movables = 8,
};

constexpr int ACTION_STATE_COUNT = 9;

constexpr int ActionStateIndex(ActionStates state) { return static_cast<int>(state); }

}  // namespace rules
