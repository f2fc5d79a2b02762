#pragma once

#include <string>
#include <vector>

#include "server/store/Connection.h"

namespace server::game {

// The game server's own tables in the shared database, beside the accounts and the ledger: the record of
// every table that started (its terms, how many players paid, whether it still runs, who won and what was
// paid), each human player's entry fee, and the
// dice of every table (seed, client seeds, rolls) for its proof. Versioned in the settings table under
// "game_schema_version", so it evolves apart from the web API's migrations.
class GameSchema {
public:
    GameSchema() = delete;

    static const std::vector<std::string>& Migrations();
    // Applies what is missing; the error text, empty on success.
    [[nodiscard]] static std::string Migrate(store::Connection& connection);
    // True when the database has every migration of this program and none it does not know.
    static bool IsCurrent(store::Connection& connection);
};

}  // namespace server::game
