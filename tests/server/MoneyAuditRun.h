#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace server::testing {

// What the operator's money audit said about a database.
struct MoneyAuditRun {
    int exitCode = -1;   // -1 when the program did not end in time
    std::string report;  // everything it printed
};

// `quilla-server admin --db PATH audit ARGUMENTS...`: the program itself, as an operator runs it.
MoneyAuditRun RunMoneyAudit(const std::string& dbPath, const std::vector<std::string>& arguments = {});

// For EXPECT_TRUE at the end of a test that moved money: success when the audit exits with 0, otherwise
// a failure that shows its report.
::testing::AssertionResult BooksHold(const std::string& dbPath);

}  // namespace server::testing
