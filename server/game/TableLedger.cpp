/*
 * Moves a table's money: Open records the table and takes the entry fees, then either Settle pays
 * the prize or RefundTable gives the fees back. A table goes from running to finished or refunded,
 * and its stakes from held to settled or refunded; the updates test the old status, so a table
 * that has ended is not ended again. Nothing here begins a transaction, so the caller must hold
 * one around each change for its steps to stand or fall together.
 */
#include "server/game/TableLedger.h"

#include <stdexcept>

#include "server/store/Ledger.h"

namespace server::game {

namespace {

const char* KindName(TableKind kind) { return kind == TableKind::Private ? "private" : "public"; }

// A name outside these three gives nothing, which Find then reports as no record at all.
std::optional<TableRecordStatus> StatusFromName(const std::string& name) {
    if (name == "running") return TableRecordStatus::Running;
    if (name == "finished") return TableRecordStatus::Finished;
    if (name == "refunded") return TableRecordStatus::Refunded;
    return std::nullopt;
}

}  // namespace

OpeningOutcome TableLedger::Open(const TableTerms& terms, const std::vector<std::int64_t>& humans, std::int64_t now) {
    OpeningOutcome outcome;
    // Opening the same table again takes no second fee: it answers true while the table runs. For
    // one that has ended it answers false with nobody listed as short of money.
    if (const auto existing = Find(terms.tableId)) {
        outcome.isOpened = existing->status == TableRecordStatus::Running;
        return outcome;
    }
    store::Ledger ledger(connection_);
    // Every balance is checked before anything is written, so one short player leaves no table and
    // no fee behind, and the caller gets the whole list at once. With a fee of 5000, balances of
    // 7000 and 4999 list only the second account. An account without balances counts as short even
    // when the fee is 0.
    for (const std::int64_t accountId : humans) {
        const auto balances = ledger.Read(accountId);
        if (!balances || balances->AvailablePaise() < terms.feePaise) outcome.shortOfMoney.push_back(accountId);
    }
    if (!outcome.shortOfMoney.empty()) return outcome;
    auto insert = connection_.Prepare(
        "INSERT INTO game_tables (table_id, room_id, kind, players, game_mode, fee_paise, commission_basis_points, "
        "humans, status, started_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'running', ?)");
    insert.Bind(1, std::string_view(terms.tableId))
        .Bind(2, std::string_view(terms.roomId))
        .Bind(3, std::string_view(KindName(terms.kind)));
    insert.Bind(4, static_cast<std::int64_t>(terms.players))
        .Bind(5, std::string_view(terms.gameMode))
        .Bind(6, terms.feePaise);
    insert.Bind(7, terms.commissionBasisPoints).Bind(8, static_cast<std::int64_t>(humans.size())).Bind(9, now).Run();
    for (const std::int64_t accountId : humans) {
        // The balance was read in this same transaction, so a refusal here is a fault, and undoes the table.
        if (!TakeFee(terms.tableId, accountId, terms.feePaise))
            throw std::runtime_error("entry fee refused after the balance check");
    }
    outcome.isOpened = true;
    return outcome;
}

// Writes the stake before looking at the fee, so a free table also has a row for each player,
// which TableDiceStore::IsPlayer relies on. False means that the ledger refused the spend; the
// stake row is already written by then, and Open throws so that the transaction undoes it.
bool TableLedger::TakeFee(const std::string& tableId, std::int64_t accountId, std::int64_t feePaise) {
    auto stake = connection_.Prepare(
        "INSERT INTO game_stakes (table_id, account_id, fee_paise, status) VALUES (?, ?, ?, 'held')");
    stake.Bind(1, std::string_view(tableId)).Bind(2, accountId).Bind(3, feePaise).Run();
    if (feePaise == 0) return true;
    const std::string key = "stake:" + tableId + ":" + std::to_string(accountId);
    return store::Ledger(connection_).Spend(accountId, feePaise, "stake", tableId, key);
}

bool TableLedger::Settle(const std::string& tableId, std::int64_t winnerAccountId, std::int64_t prizePaise,
                         std::int64_t now) {
    // The status test makes this the gate for the whole settlement: a second call, or one after a
    // refund, changes no row.
    auto end = connection_.Prepare(
        "UPDATE game_tables SET status = 'finished', winner_account_id = ?, prize_paise = ?, ended_at = ? "
        "WHERE table_id = ? AND status = 'running'");
    if (winnerAccountId > 0) {
        end.Bind(1, winnerAccountId);
    } else {
        end.BindNull(1);
    }
    // A winner id of 0 or less means that no account is paid: the winner is stored as null and the
    // prize as 0, whatever prizePaise says.
    const std::int64_t paid = winnerAccountId > 0 ? prizePaise : 0;
    end.Bind(2, paid).Bind(3, now).Bind(4, std::string_view(tableId)).Run();
    // Must directly follow the update above, as the count is that of the latest change on the
    // connection. Returning here leaves stakes and balances untouched.
    if (connection_.Changes() == 0) return false;
    auto stakes =
        connection_.Prepare("UPDATE game_stakes SET status = 'settled' WHERE table_id = ? AND status = 'held'");
    stakes.Bind(1, std::string_view(tableId)).Run();
    // The key names only the table, not the account, since a table pays one prize at most.
    if (paid > 0) {
        store::Ledger(connection_)
            .Credit(
                store::LedgerEntry{winnerAccountId, store::Wallet::Win, "payout", paid, tableId, "payout:" + tableId});
    }
    return true;
}

std::vector<std::string> TableLedger::RunningTables() {
    std::vector<std::string> running;
    auto query = connection_.Prepare("SELECT table_id FROM game_tables WHERE status = 'running' ORDER BY started_at");
    while (query.Step()) running.push_back(query.Text(0));
    return running;
}

std::vector<std::string> TableLedger::RefundInterrupted(std::int64_t now) {
    // The list is complete before the first refund, so no query is still walking the running
    // tables while their status changes.
    const std::vector<std::string> running = RunningTables();
    for (const auto& tableId : running) RefundTable(tableId, now);
    return running;
}

// False for a table that is unknown or has already ended, and then no money moves.
bool TableLedger::RefundIfRunning(const std::string& tableId, std::int64_t now) {
    const auto record = Find(tableId);
    if (!record || record->status != TableRecordStatus::Running) return false;
    RefundTable(tableId, now);
    return true;
}

// Does not check the table's status itself; its callers pass running tables only. The held stakes
// must be read before they are marked refunded below, or the query would find none.
void TableLedger::RefundTable(const std::string& tableId, std::int64_t now) {
    struct Taken {
        std::int64_t accountId;
        std::string wallet;
        std::int64_t paise;
    };
    // Stake entries are negative in the ledger, so the sum is negated: a fee of 500 taken as -300
    // from one wallet and -200 from another gives two rows, 300 and 200.
    std::vector<Taken> taken;
    {
        // Exactly what each fee took, wallet by wallet, goes back where it came from.
        auto query = connection_.Prepare(
            "SELECT l.account_id, l.wallet, -SUM(l.amount_paise) FROM game_stakes s "
            "JOIN ledger l ON l.account_id = s.account_id AND l.kind = 'stake' AND l.reference = s.table_id "
            "WHERE s.table_id = ? AND s.status = 'held' GROUP BY l.account_id, l.wallet");
        query.Bind(1, std::string_view(tableId));
        while (query.Step()) taken.push_back(Taken{query.Int(0), query.Text(1), query.Int(2)});
    }
    store::Ledger ledger(connection_);
    for (const auto& fee : taken) {
        if (fee.paise <= 0) continue;
        // The wallet is part of the key because one account can get two refunds for the same
        // table, one for each wallet its fee came from.
        const std::string key = "refund:" + tableId + ":" + std::to_string(fee.accountId) + ":" + fee.wallet;
        ledger.Credit(store::LedgerEntry{fee.accountId, *store::WalletFromName(fee.wallet), "stake_refund", fee.paise,
                                         tableId, key});
    }
    // Stakes of a free table have no ledger entries and so nothing to credit, but they are marked
    // refunded here all the same.
    auto stakes =
        connection_.Prepare("UPDATE game_stakes SET status = 'refunded' WHERE table_id = ? AND status = 'held'");
    stakes.Bind(1, std::string_view(tableId)).Run();
    auto table = connection_.Prepare(
        "UPDATE game_tables SET status = 'refunded', ended_at = ? WHERE table_id = ? AND status = 'running'");
    table.Bind(1, now).Bind(2, std::string_view(tableId)).Run();
}

std::optional<TableRecord> TableLedger::Find(const std::string& tableId) {
    // A table without a winner, still running or ended with none, reads as winner 0, which is no
    // account to Settle either.
    auto query = connection_.Prepare(
        "SELECT status, COALESCE(winner_account_id, 0), prize_paise FROM game_tables WHERE table_id = ?");
    query.Bind(1, std::string_view(tableId));
    if (!query.Step()) return std::nullopt;
    const auto status = StatusFromName(query.Text(0));
    if (!status) return std::nullopt;
    return TableRecord{tableId, *status, query.Int(1), query.Int(2)};
}

}  // namespace server::game
