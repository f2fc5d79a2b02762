/*
 * Converts the learnt table between its taken/seen rows and the flat stored list, and raises its
 * counts without overflow. Loading checks each 64-bit number before narrowing it, so an accepted
 * table holds only values from 0 to the 32-bit maximum.
 */
#include "rules/ActionParameters.h"

#include <limits>

namespace rules {
namespace {

constexpr std::int32_t MAX_COUNT = std::numeric_limits<std::int32_t>::max();

std::int32_t SaturatingAdd(std::int32_t count, std::int32_t increment) {
    // Dropping zero and negative increments also keeps the subtraction below from overflowing.
    if (increment <= 0) return count;
    // Compared before adding, as signed overflow is undefined: MAX_COUNT - 1 plus 3 gives
    // MAX_COUNT.
    return count > MAX_COUNT - increment ? MAX_COUNT : count + increment;
}

}  // namespace

ActionParameters ActionParameters::Default() {
    ActionParameters parameters;
    parameters.actions = {{{10, 10}, {10, 10}, {10, 10}, {8, 10}, {8, 10}, {5, 10}, {1, 10}, {7, 10}, {5, 10}}};
    return parameters;
}

ActionParametersLoad ActionParameters::FromStoredActions(std::span<const std::int64_t> values) {
    ActionParametersLoad load;
    if (values.size() != STORED_COUNT) {
        load.error = ActionDataError::WrongCount;
        return load;
    }
    for (std::size_t i = 0; i < STORED_COUNT; ++i) {
        if (values[i] < 0) load.error = ActionDataError::NegativeCount;
        if (values[i] > MAX_COUNT) load.error = ActionDataError::CountTooLarge;
        // On failure the entries before the bad one are already filled in, so `parameters` is
        // usable only when `IsOk()`.
        if (!load.IsOk()) return load;
        // Element 5 lands in row 2, column 1: the seen count of `Pass`.
        load.parameters.actions[i / 2][i % 2] = static_cast<std::int32_t>(values[i]);
    }
    return load;
}

ActionParameters::StoredActions ActionParameters::ToStoredActions() const {
    StoredActions stored{};
    for (std::size_t i = 0; i < STORED_COUNT; ++i) stored[i] = actions[i / 2][i % 2];
    return stored;
}

void ActionParameters::AddCounts(ActionStates state, std::int32_t taken, std::int32_t seen) {
    auto& row = actions[ActionStateIndex(state)];
    row[TAKEN] = SaturatingAdd(row[TAKEN], taken);
    row[SEEN] = SaturatingAdd(row[SEEN], seen);
}

}  // namespace rules
