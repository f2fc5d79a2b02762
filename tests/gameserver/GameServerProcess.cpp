/*
 * Runs the server program as a child process and reads its books straight from the database, not
 * through the server. Start sets the ports the other calls rely on, so an account can be made only
 * after a successful start. The folder and the database belong to the object and not to a run, so
 * what one run wrote is there for the next.
 */
#include "tests/gameserver/GameServerProcess.h"

#include <signal.h>

#include <stdexcept>

namespace server::game::testing {

GameServerProcess::GameServerProcess(std::vector<std::string> gameFlags) : gameFlags_(std::move(gameFlags)) {}

bool GameServerProcess::Start() {
    // The number is raised before each run (server-1.log, then server-2.log), so a restart does
    // not write into the log of the run before.
    process_ = std::make_unique<server::testing::ServerProcess>(folder_.Path() + "/server-" + std::to_string(++runs_) +
                                                                ".log");
    std::vector<std::string> arguments = {"--db", DbPath(),       "--data-folder", folder_.Path(), "--http-port",
                                          "0",    "--durability", "normal",        "--dev-pages"};
    arguments.insert(arguments.end(), gameFlags_.begin(), gameFlags_.end());
    if (!process_->Start(arguments)) return false;
    // The program is given HTTP port 0, so the system picks one; a restart may change both ports
    // and callers must ask for them again.
    httpPort_ = process_->Port();
    gamePort_ = process_->WaitForGamePort();
    return gamePort_ != 0;
}

void GameServerProcess::Kill() {
    if (!process_) return;
    // SIGKILL cannot be caught, so the program gets no chance to tidy up. Waiting for it keeps the
    // next Start from meeting the old process on the same database.
    process_->Signal(SIGKILL);
    process_->Wait();
}

server::testing::TestAccount GameServerProcess::Account(const std::string& mobile, const std::string& rupees) {
    auto account = server::testing::ApiClient(httpPort_).CreateAccount(mobile);
    server::testing::RunAdmin(DbPath(), {"credit", account.userId, "main", rupees});
    return account;
}

std::unique_ptr<store::Connection> GameServerProcess::Open() {
    std::string error;
    auto connection = store::Connection::Open(DbPath(), store::Durability::Normal, error);
    if (!connection) throw std::runtime_error(error);
    return connection;
}

store::Balances GameServerProcess::Balances(const std::string& userId) {
    auto connection = Open();
    // An account the ledger has nothing for reads as zero balances; an id that is not a number
    // throws.
    return store::Ledger(*connection).Read(std::stoll(userId)).value_or(store::Balances{});
}

std::int64_t GameServerProcess::LedgerCount(const std::string& kind, const std::string& reference) {
    auto connection = Open();
    auto query = connection->Prepare("SELECT COUNT(*) FROM ledger WHERE kind = ? AND reference = ?");
    query.Bind(1, std::string_view(kind)).Bind(2, std::string_view(reference));
    return query.Step() ? query.Int(0) : 0;
}

std::int64_t GameServerProcess::RollCount(const std::string& tableId) {
    auto connection = Open();
    auto query = connection->Prepare("SELECT COUNT(*) FROM game_rolls WHERE table_id = ?");
    query.Bind(1, std::string_view(tableId));
    return query.Step() ? query.Int(0) : 0;
}

}  // namespace server::game::testing
