#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/store/Connection.h"
#include "server/store/Ledger.h"
#include "tests/server/ApiClient.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TemporaryFolder.h"
#include "tests/support/TestStore.h"

namespace server::game::testing {

// The quilla-server program on free loopback ports with a database that outlives its runs, so a test can
// kill it, start it again and look at the books in between.
class GameServerProcess {
public:
    explicit GameServerProcess(std::vector<std::string> gameFlags);

    // Starts (or starts again) the program; false when it did not come up.
    bool Start();
    void Kill();
    std::uint16_t HttpPort() const { return httpPort_; }
    std::uint16_t GamePort() const { return gamePort_; }
    std::string Log() const { return process_ ? process_->Log() : ""; }

    // A verified account with this much in its main wallet.
    server::testing::TestAccount Account(const std::string& mobile, const std::string& rupees);
    store::Balances Balances(const std::string& userId);
    const std::string& DbPath() const { return store_.Address(); }
    std::int64_t LedgerCount(const std::string& kind, const std::string& reference);
    // The rolls of the table the store recorded.
    std::int64_t RollCount(const std::string& tableId);

private:
    std::unique_ptr<store::Connection> Open();

    server::testing::TemporaryFolder folder_;
    testsupport::TestStore store_{folder_.Path()};
    std::vector<std::string> gameFlags_;
    std::unique_ptr<server::testing::ServerProcess> process_;
    std::uint16_t httpPort_ = 0;
    std::uint16_t gamePort_ = 0;
    int runs_ = 0;
};

}  // namespace server::game::testing
