#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/game/TableTerms.h"
#include "server/store/Connection.h"

namespace server::game {

enum class TableRecordStatus { Running, Finished, Refunded };

struct TableRecord {
    std::string tableId;
    TableRecordStatus status = TableRecordStatus::Running;
    std::int64_t winnerAccountId = 0;
    std::int64_t prizePaise = 0;
};

struct OpeningOutcome {
    // The table is recorded as running and every human's fee is taken (now or by an earlier call).
    bool isOpened = false;
    // When not opened: the players whose balance cannot cover the fee; nothing was written for anybody.
    std::vector<std::int64_t> shortOfMoney;
};

// The money of the tables, written through the Ledger in the caller's transaction: each human player's
// entry fee when a match starts, the prize when it ends, and the refund of every fee of a match the
// server never finished. Each happens at most once per table and player, keyed by the table's record.
class TableLedger {
public:
    explicit TableLedger(store::Connection& connection) : connection_(connection) {}

    // All or nothing: when every player can pay, records the table as running and takes every fee from
    // main, then bonus, then winnings; otherwise writes nothing. Opening a running table again takes nothing.
    OpeningOutcome Open(const TableTerms& terms, const std::vector<std::int64_t>& humans, std::int64_t now);
    // Ends a running table and pays the prize into the winner's win wallet (no winner account: the prize
    // stays with the house). False, and nothing paid, when the table is not running any more.
    [[nodiscard]] bool Settle(const std::string& tableId, std::int64_t winnerAccountId, std::int64_t prizePaise,
                              std::int64_t now);
    // Every table still recorded as running (its server stopped mid-match): each fee goes back to the
    // wallets it came from. The tables refunded.
    std::vector<std::string> RefundInterrupted(std::int64_t now);
    // The same for one table, whose owner node is gone; false, and nothing paid, when it is not running.
    [[nodiscard]] bool RefundIfRunning(const std::string& tableId, std::int64_t now);
    std::vector<std::string> RunningTables();
    std::optional<TableRecord> Find(const std::string& tableId);

private:
    [[nodiscard]] bool TakeFee(const std::string& tableId, std::int64_t accountId, std::int64_t feePaise);
    void RefundTable(const std::string& tableId, std::int64_t now);

    store::Connection& connection_;
};

}  // namespace server::game
