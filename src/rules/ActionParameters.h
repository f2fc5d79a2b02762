#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "rules/ActionStates.h"

namespace rules {

enum class ActionDataError { None, WrongCount, NegativeCount, CountTooLarge };

constexpr std::string_view DescribeActionDataError(ActionDataError error) {
    switch (error) {
        case ActionDataError::None: return "no error";
        case ActionDataError::WrongCount: return "the stored table does not hold 18 counts";
        case ActionDataError::NegativeCount: return "the stored table holds a negative count";
        case ActionDataError::CountTooLarge: return "the stored table holds a count beyond 32 bits";
    }
    return "unknown error";
}

struct ActionParametersLoad;

// The computer opponent's learnt table (`ActionParameters`): for every situation, how often the user chose
// a token in it (taken, column 0) and how often it was available to him (seen, column 1).
//
// Stored form, one to one: the client keeps it under the key "AI_Data" as the JSON object
//     {"actions": [taken(Open), seen(Open), taken(Kill), seen(Kill), ..., taken(Movables), seen(Movables)]}
// that is, element 2*s + c of "actions" is `actions[s][c]`, rows in `ActionStates` order. Write it from
// `ToStoredActions()`; read it back with `FromStoredActions()`, which refuses a malformed table so the
// caller can fall back to `Default()` (and store that) without losing the game.
struct ActionParameters {
    static constexpr int TAKEN = 0;
    static constexpr int SEEN = 1;
    static constexpr std::size_t STORED_COUNT = 2 * ACTION_STATE_COUNT;

    using StoredActions = std::array<std::int32_t, STORED_COUNT>;

    std::array<std::array<std::int32_t, 2>, ACTION_STATE_COUNT> actions{};

    // The table used when nothing is stored: 10 10, 10 10, 10 10, 8 10, 8 10, 5 10, 1 10, 7 10, 5 10.
    static ActionParameters Default();
    // `values` are the 18 numbers of "actions" as read from the JSON text.
    static ActionParametersLoad FromStoredActions(std::span<const std::int64_t> values);
    StoredActions ToStoredActions() const;

    std::int32_t Taken(ActionStates state) const { return actions[ActionStateIndex(state)][TAKEN]; }
    std::int32_t Seen(ActionStates state) const { return actions[ActionStateIndex(state)][SEEN]; }
    // Counts only grow; they stop at the 32-bit limit instead of wrapping round.
    void AddCounts(ActionStates state, std::int32_t taken, std::int32_t seen);

    friend bool operator==(const ActionParameters&, const ActionParameters&) = default;
};

struct ActionParametersLoad {
    ActionDataError error = ActionDataError::None;
    ActionParameters parameters;

    bool IsOk() const { return error == ActionDataError::None; }
};

}  // namespace rules
