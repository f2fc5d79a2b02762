// audit_fingerprint(measure, key...): two lists of rows fingerprint alike exactly when every key's measures
// add up to the same total, whatever the order and the split of the rows.
#include <gtest/gtest.h>

#include "server/store/AuditFingerprint.h"
#include "server/store/SqliteConnection.h"

namespace server::store {
namespace {

// Two row lists and whether their fingerprints should match. In each row the first value is the
// measure and the other two together form the key.
struct FingerprintCase {
    const char* name;
    const char* left;  // rows (measure, key, key) as SQL VALUES
    const char* right;
    bool alike;
};

void PrintTo(const FingerprintCase& fingerprintCase, std::ostream* out) { *out << fingerprintCase.name; }

class AuditFingerprintTest : public ::testing::TestWithParam<FingerprintCase> {
protected:
    // The rows are joined into the SQL text because a bound parameter can hold one value but not a
    // list of rows. SQLite names the columns of VALUES column1, column2 and so on.
    std::int64_t Fingerprint(Connection& connection, const std::string& rows) {
        auto query =
            connection.Prepare("SELECT audit_fingerprint(column1, column2, column3) FROM (VALUES " + rows + ")");
        return query.Step() ? query.Int(0) : 0;
    }
};

TEST_P(AuditFingerprintTest, TellsWhetherEveryKeyAddsUpTheSame) {
    std::string error;
    auto connection = SqliteConnection::Open(":memory:", Durability::Normal, error);
    ASSERT_TRUE(connection) << error;
    // The key is random, so a fingerprint cannot be written down as an expected number. Both lists
    // are measured on the same connection under the same key, which makes them comparable.
    AuditFingerprint::WithRandomKey().Define(*connection);
    EXPECT_EQ(Fingerprint(*connection, GetParam().left) == Fingerprint(*connection, GetParam().right),
              GetParam().alike);
}

// AmountSplitOverRows matches because 100 + 200 = 300 for the one key.
// DifferencesThatCancelInAPlainSum totals 200 on both sides, yet must differ because A1 has 100
// against 101. TheSameRowTwice must differ because the key totals 1 against 2.
INSTANTIATE_TEST_SUITE_P(
    Rows, AuditFingerprintTest,
    ::testing::Values(
        FingerprintCase{"SameRowsInAnotherOrder", "(100, 'A1', 7), (250, 'A2', 7)", "(250, 'A2', 7), (100, 'A1', 7)",
                        true},
        FingerprintCase{"AmountSplitOverRows", "(300, 'T1', 7)", "(100, 'T1', 7), (200, 'T1', 7)", true},
        FingerprintCase{"NullMeasureLeavesTheRowOut", "(100, 'A1', 7), (NULL, 'A2', 7)", "(100, 'A1', 7)", true},
        FingerprintCase{"OnePaisaOff", "(100, 'A1', 7)", "(101, 'A1', 7)", false},
        FingerprintCase{"DifferencesThatCancelInAPlainSum", "(100, 'A1', 7), (100, 'A2', 7)",
                        "(101, 'A1', 7), (99, 'A2', 7)", false},
        FingerprintCase{"TextsAlikeInTheirFirstEightBytes", "(100, 'A1order0001', 7)", "(100, 'A1order0002', 7)",
                        false},
        FingerprintCase{"TextAndIntegerOfTheSameDigits", "(100, '7', 7)", "(100, 7, 7)", false},
        FingerprintCase{"KeysInAnotherColumn", "(100, 'A1', 'B2')", "(100, 'B2', 'A1')", false},
        FingerprintCase{"TextWithATrailingNul", "(100, 'A1', 7)", "(100, CAST(X'413100' AS TEXT), 7)", false},
        FingerprintCase{"TheSameRowTwice", "(1, 'A1', 7)", "(1, 'A1', 7), (1, 'A1', 7)", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace server::store
