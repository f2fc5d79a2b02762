#include "tests/server/MoneyAuditRun.h"

#include <atomic>

#include "tests/server/ServerProcess.h"

namespace server::testing {

MoneyAuditRun RunMoneyAudit(const std::string& dbPath, const std::vector<std::string>& arguments) {
    // Beside the database, so it goes with the test's temporary folder; numbered, so runs in parallel
    // threads of one test never share a file.
    static std::atomic<int> runs{0};
    ServerProcess program(dbPath + ".audit-" + std::to_string(++runs) + ".log");
    std::vector<std::string> command = {"admin", "--db", dbPath, "audit"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    MoneyAuditRun run;
    if (!program.Start(command, false)) return run;
    run.exitCode = program.Wait();
    run.report = program.Log();
    return run;
}

::testing::AssertionResult BooksHold(const std::string& dbPath) {
    const auto run = RunMoneyAudit(dbPath);
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the money audit exited with " << run.exitCode << ":\n" << run.report;
}

}  // namespace server::testing
