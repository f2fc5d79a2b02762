#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dice/DiceProof.h"
#include "server/game/TableDice.h"
#include "server/store/Connection.h"

namespace server::game {

// The dice of the tables in the store: each table's seed and client seeds, written with its record in the
// transaction that takes the fees (so a restart never changes them), and every roll it drew. Once the
// table is over they make its proof, which only its players may read.
class TableDiceStore {
public:
    explicit TableDiceStore(store::Connection& connection) : connection_(connection) {}

    // Once per table; a second call for it changes nothing.
    void Keep(const TableDice& dice);
    // Rolls already kept are left as they are, so the same roll may come twice (as it is drawn, and with
    // every roll at the settlement).
    void AddRolls(const std::string& tableId, const std::vector<dice::DiceRoll>& rolls);
    // The proof of a table that is over (finished or refunded); nothing for a running or unknown table.
    std::optional<dice::DiceProof> FinishedProof(const std::string& tableId);
    // True when the account paid a seat at the table.
    bool IsPlayer(const std::string& tableId, std::int64_t accountId);

private:
    store::Connection& connection_;
};

}  // namespace server::game
