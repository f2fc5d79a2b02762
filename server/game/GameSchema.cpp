/*
 * Brings the game's tables in the shared database up to the version this program expects. The
 * migrations form an ordered list of SQL scripts, and the stored version is simply how many of
 * them have been applied, so a script's position in the list decides when it runs. Migrate runs
 * the scripts past that count in one write transaction, while IsCurrent only compares the count
 * with the length of the list.
 */
#include "server/game/GameSchema.h"

#include <vector>

#include "server/store/SettingsStore.h"

namespace server::game {

namespace {

const char* const kTables = R"sql(
CREATE TABLE game_tables (
    table_id TEXT PRIMARY KEY,
    room_id TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('public', 'private')),
    players INTEGER NOT NULL CHECK (players BETWEEN 2 AND 4),
    game_mode TEXT NOT NULL,
    fee_paise INTEGER NOT NULL CHECK (fee_paise >= 0),
    commission_basis_points INTEGER NOT NULL CHECK (commission_basis_points BETWEEN 0 AND 10000),
    status TEXT NOT NULL CHECK (status IN ('running', 'finished', 'refunded')),
    winner_account_id INTEGER REFERENCES accounts(id),
    prize_paise INTEGER NOT NULL DEFAULT 0,
    started_at INTEGER NOT NULL,
    ended_at INTEGER
);
CREATE INDEX game_tables_running ON game_tables (status) WHERE status = 'running';

CREATE TABLE game_stakes (
    table_id TEXT NOT NULL REFERENCES game_tables(table_id),
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    fee_paise INTEGER NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('held', 'settled', 'refunded')),
    PRIMARY KEY (table_id, account_id)
);
)sql";

// How many players paid a stake at each table, so that the stakes can be checked against their table in one
// pass over each; tables from before count their stakes.
const char* const kHumans = R"sql(
ALTER TABLE game_tables ADD COLUMN humans INTEGER NOT NULL DEFAULT 0;
UPDATE game_tables SET humans = (SELECT COUNT(*) FROM game_stakes s WHERE s.table_id = game_tables.table_id);
)sql";

// What every table's dice came from and every roll it drew, kept for the proof its players may check once
// the match is over. Tables from before have none.
const char* const kDice = R"sql(
CREATE TABLE game_dice (
    table_id TEXT PRIMARY KEY REFERENCES game_tables(table_id),
    seed_hex TEXT NOT NULL CHECK (length(seed_hex) = 64),
    commitment_hex TEXT NOT NULL CHECK (length(commitment_hex) = 64),
    seats TEXT NOT NULL,
    client_seeds TEXT NOT NULL
);
CREATE TABLE game_rolls (
    table_id TEXT NOT NULL REFERENCES game_dice(table_id),
    roll INTEGER NOT NULL CHECK (roll >= 0),
    seat INTEGER NOT NULL,
    turn INTEGER NOT NULL,
    face INTEGER NOT NULL CHECK (face BETWEEN 1 AND 6),
    PRIMARY KEY (table_id, roll)
);
)sql";

}  // namespace

const std::vector<std::string>& GameSchema::Migrations() {
    // The order is part of the stored data: a database at version 1 has run kTables and still
    // lacks kHumans and kDice. New scripts go at the end, since a script already counted is not
    // run again.
    static const std::vector<std::string> migrations = {kTables, kHumans, kDice};
    return migrations;
}

bool GameSchema::IsCurrent(store::Connection& connection) {
    return store::SettingsStore(connection).Get("game_schema_version", "0") == std::to_string(Migrations().size());
}

std::string GameSchema::Migrate(store::Connection& connection) {
    const auto& migrations = Migrations();
    try {
        // Begun outside the inner try, so that a transaction that never opened is not rolled back.
        connection.BeginWrite();
        try {
            store::SettingsStore settings(connection);
            // No stored version counts as 0, which runs the whole list. At version 1 of 3 the loop
            // runs indexes 1 and 2, and 3 is stored.
            const int version = std::stoi(settings.Get("game_schema_version", "0"));
            for (int next = version; next < static_cast<int>(migrations.size()); ++next) {
                connection.Execute(migrations[static_cast<std::size_t>(next)]);
            }
            // Written before the commit, so that the tables and their version number take effect
            // together or not at all.
            settings.Set("game_schema_version", std::to_string(migrations.size()));
            connection.Execute("COMMIT");
        } catch (const std::exception&) {
            connection.Execute("ROLLBACK");
            throw;
        }
    } catch (const std::exception& fault) {
        return std::string("game schema migration failed: ") + fault.what();
    }
    return {};
}

}  // namespace server::game
