/*
 * Keeps in the store what a table's dice came from and every face they gave, and puts the two back
 * together as a proof. Keep writes one row of seeds and seats, AddRolls a row for each roll.
 * FinishedProof joins the seeds to the table's status, which the table ledger moves on from
 * running at a settlement or refund, so the seed stays hidden while the match is on. FinishedProof
 * does not ask who is reading; IsPlayer is the separate check for that.
 */
#include "server/game/TableDiceStore.h"

#include <nlohmann/json.hpp>

namespace server::game {

void TableDiceStore::Keep(const TableDice& dice) {
    auto insert = connection_.Prepare(
        "INSERT INTO game_dice (table_id, seed_hex, commitment_hex, seats, client_seeds) "
        "VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
    // Seats and client seeds are parallel lists in seat order: entry 1 of one belongs to entry 1
    // of the other. The texts are named locals so that the views bound below still point at live
    // strings when Run executes.
    const std::string seats = nlohmann::json(dice.seats).dump();
    const std::string clientSeeds = nlohmann::json(dice.clientSeeds).dump();
    insert.Bind(1, std::string_view(dice.tableId))
        .Bind(2, std::string_view(dice.seedHex))
        .Bind(3, std::string_view(dice.commitment));
    insert.Bind(4, std::string_view(seats)).Bind(5, std::string_view(clientSeeds)).Run();
}

void TableDiceStore::AddRolls(const std::string& tableId, const std::vector<dice::DiceRoll>& rolls) {
    for (const auto& roll : rolls) {
        auto insert = connection_.Prepare(
            "INSERT INTO game_rolls (table_id, roll, seat, turn, face) VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
        insert.Bind(1, std::string_view(tableId)).Bind(2, static_cast<std::int64_t>(roll.roll));
        insert.Bind(3, static_cast<std::int64_t>(roll.seat))
            .Bind(4, static_cast<std::int64_t>(roll.turn))
            .Bind(5, static_cast<std::int64_t>(roll.face));
        insert.Run();
    }
}

std::optional<dice::DiceProof> TableDiceStore::FinishedProof(const std::string& tableId) {
    dice::DiceProof proof;
    {
        // An unknown table and a running one both give no row here, so the caller cannot tell them
        // apart.
        auto query = connection_.Prepare(
            "SELECT t.status, d.seed_hex, d.commitment_hex, d.seats, d.client_seeds FROM game_dice d "
            "JOIN game_tables t ON t.table_id = d.table_id WHERE d.table_id = ? AND t.status <> 'running'");
        query.Bind(1, std::string_view(tableId));
        if (!query.Step()) return std::nullopt;
        proof.tableId = tableId;
        proof.status = query.Text(0);
        proof.seed = query.Text(1);
        proof.commitment = query.Text(2);
        proof.seats = nlohmann::json::parse(query.Text(3)).get<std::vector<std::string>>();
        proof.clientSeeds = nlohmann::json::parse(query.Text(4)).get<std::vector<std::string>>();
    }
    auto rolls = connection_.Prepare("SELECT roll, seat, turn, face FROM game_rolls WHERE table_id = ? ORDER BY roll");
    rolls.Bind(1, std::string_view(tableId));
    // A table refunded before its first roll still has a proof, with an empty list of rolls.
    while (rolls.Step()) {
        proof.rolls.push_back(dice::DiceRoll{static_cast<std::uint64_t>(rolls.Int(0)), static_cast<int>(rolls.Int(1)),
                                             static_cast<int>(rolls.Int(2)), static_cast<int>(rolls.Int(3))});
    }
    return proof;
}

bool TableDiceStore::IsPlayer(const std::string& tableId, std::int64_t accountId) {
    // Settling or refunding changes only the status of a stake, so its row still names the player
    // once the table is over.
    auto query = connection_.Prepare("SELECT 1 FROM game_stakes WHERE table_id = ? AND account_id = ?");
    query.Bind(1, std::string_view(tableId)).Bind(2, accountId);
    return query.Step();
}

}  // namespace server::game
