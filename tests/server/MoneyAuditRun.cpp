#include "tests/server/MoneyAuditRun.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "server/store/Connection.h"
#include "tests/server/ServerProcess.h"

namespace server::testing {

MoneyAuditRun RunMoneyAudit(const std::string& dbPath, const std::vector<std::string>& arguments) {
    // Beside the database, so it goes with the test's temporary folder; numbered, so runs in parallel
    // threads of one test never share a file.
    // A PostgreSQL database has no folder: its runs log to the temporary folder, and remove their log.
    static std::atomic<int> runs{0};
    const bool isPostgres = store::Connection::IsPostgresAddress(dbPath);
    const std::string base =
        isPostgres ? (std::filesystem::temp_directory_path() / ("quilla-audit-" + std::to_string(::getpid()))).string()
                   : dbPath;
    const std::string logPath = base + ".audit-" + std::to_string(++runs) + ".log";
    ServerProcess program(logPath);
    std::vector<std::string> command = {"admin", "--db", dbPath, "audit"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    MoneyAuditRun run;
    if (!program.Start(command, false)) return run;
    run.exitCode = program.Wait();
    run.report = program.Log();
    if (isPostgres) std::filesystem::remove(logPath);
    return run;
}

::testing::AssertionResult BooksHold(const std::string& dbPath) {
    const auto run = RunMoneyAudit(dbPath);
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the money audit exited with " << run.exitCode << ":\n" << run.report;
}

}  // namespace server::testing
