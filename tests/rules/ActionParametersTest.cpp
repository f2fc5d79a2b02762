/*
 * Checks the table of learnt counts: its default numbers, the way to its stored form and back, the
 * refusal of bad stored data, and the upper limit of a count. Each situation has two counts, how
 * often it was taken and how often it was seen, and the stored form is these pairs in a row, nine
 * pairs making eighteen numbers.
 */
#include "rules/ActionParameters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace rules {
namespace {

using ::testing::ElementsAre;

TEST(ActionParametersTest, TheDefaultTableIsStoredAsTheEighteenKnownNumbers) {
    EXPECT_THAT(ActionParameters::Default().ToStoredActions(),
                ElementsAre(10, 10, 10, 10, 10, 10, 8, 10, 8, 10, 5, 10, 1, 10, 7, 10, 5, 10));
}

TEST(ActionParametersTest, AStoredTableReadsBackUnchanged) {
    ActionParameters learnt = ActionParameters::Default();
    // Chase starts at 7 taken and Movables at 10 seen, so the checks below expect 7 + 3 = 10 and
    // 10 + 400 = 410.
    learnt.AddCounts(ActionStates::Chase, 3, 9);
    learnt.AddCounts(ActionStates::Movables, 120, 400);
    const auto stored = learnt.ToStoredActions();
    const std::vector<std::int64_t> values(stored.begin(), stored.end());
    const ActionParametersLoad load = ActionParameters::FromStoredActions(values);
    ASSERT_TRUE(load.IsOk());
    EXPECT_EQ(load.parameters, learnt);
    EXPECT_EQ(load.parameters.Taken(ActionStates::Chase), 10);
    EXPECT_EQ(load.parameters.Seen(ActionStates::Movables), 410);
}

TEST(ActionParametersTest, AMalformedStoredTableIsRefusedWithItsReason) {
    std::vector<std::int64_t> good(18, 10);
    std::vector<std::int64_t> negative = good;
    negative[7] = -1;
    std::vector<std::int64_t> huge = good;
    // Widened to 64 bits before the 1 is added, as the sum would overflow in 32. The result is the
    // smallest value that no longer fits, placed in the last slot so that the check must reach the
    // end of the table.
    huge[17] = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    const struct {
        const char* name;
        std::vector<std::int64_t> values;
        ActionDataError expected;
    } cases[] = {
        {"eighteen counts", good, ActionDataError::None},
        {"none", {}, ActionDataError::WrongCount},
        {"seventeen", std::vector<std::int64_t>(17, 10), ActionDataError::WrongCount},
        {"nineteen", std::vector<std::int64_t>(19, 10), ActionDataError::WrongCount},
        {"a negative count", negative, ActionDataError::NegativeCount},
        {"a count beyond 32 bits", huge, ActionDataError::CountTooLarge},
    };
    for (const auto& c : cases) {
        const ActionParametersLoad load = ActionParameters::FromStoredActions(c.values);
        EXPECT_EQ(load.error, c.expected) << c.name << ": " << DescribeActionDataError(load.error);
    }
}

TEST(ActionParametersTest, CountsStopAtTheThirtyTwoBitLimitInsteadOfWrapping) {
    ActionParameters parameters = ActionParameters::Default();
    // Open already has 10 taken, so this first call passes the limit by 5 and stops there. The
    // second adds 100 to a full count, which must stay put, while the seen count still grows from
    // 10 to 11.
    parameters.AddCounts(ActionStates::Open, std::numeric_limits<std::int32_t>::max() - 5, 0);
    parameters.AddCounts(ActionStates::Open, 100, 1);
    EXPECT_EQ(parameters.Taken(ActionStates::Open), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(parameters.Seen(ActionStates::Open), 11);
}

}  // namespace
}  // namespace rules
