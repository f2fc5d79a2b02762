#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/store/SqliteConnection.h"

namespace server::store {

// One rule of the audit and how it stands.
struct AuditFinding {
    std::string name;                            // "deposits"
    std::string statement;                       // what must hold, in a sentence
    std::vector<std::string> columns;            // the names of a breaking row's values
    std::vector<std::vector<std::string>> rows;  // the first rows that break the rule, as text
    bool holds = true;
};

// Where the money is, each figure summed from the record of its own movement (payment orders, withdrawal
// requests, grants, claims, purchases, stakes, tables), never from the ledger.
struct MoneyTotals {
    std::int64_t balances = 0;
    std::int64_t withdrawalsWaiting = 0;    // debited, not decided yet
    std::int64_t withdrawalsPaid = 0;       // approved
    std::int64_t feesHeld = 0;              // stakes at tables still running
    std::int64_t feesOfFinishedTables = 0;  // stakes settled
    std::int64_t prizesWon = 0;             // paid to players from those fees and the house's seats
    std::int64_t purchases = 0;
    std::int64_t deposits = 0;  // paid payment orders
    std::int64_t operatorCredits = 0;
    std::int64_t rewards = 0;

    // What the players hold, what left them and what the house earned...
    std::int64_t Accounted() const {
        return balances + withdrawalsWaiting + withdrawalsPaid + feesHeld + feesOfFinishedTables - prizesWon +
               purchases;
    }
    // ...equals what came in.
    std::int64_t BroughtIn() const { return deposits + operatorCredits + rewards; }
};

struct MoneyAuditReport {
    std::int64_t accounts = 0;
    std::int64_t ledgerRows = 0;
    std::int64_t tables = 0;
    std::vector<AuditFinding> findings;  // every rule in a fixed order, the totals last
    MoneyTotals totals;

    bool Holds() const;
};

// Proves that no paisa was made or lost: every balance is the sum of its ledger rows, every ledger row has
// the record of its movement and every record its rows, every table's fees went to its prize, the house
// and refunds, and the totals of the records add up (the rules are listed in server/README.md).
//
// Everything is read in one read transaction, a snapshot of the database as it was at its first read, so it
// can run beside a live server: it never writes and never holds a lock that stops a writer. Each table is
// read once, its figures added up inside SQLite (AuditFingerprint); only a rule that does not hold is
// searched again for the rows that break it.
class MoneyAudit {
public:
    explicit MoneyAudit(SqliteConnection& connection) : connection_(connection) {}

    // Shows at most rowsPerRule breaking rows per rule. Defines the SQL functions audit_fingerprint and
    // audit_ledger on the connection. Throws StoreError when the database cannot be read (or lacks a table
    // of the current schema).
    MoneyAuditReport Run(int rowsPerRule);

private:
    SqliteConnection& connection_;
};

}  // namespace server::store
