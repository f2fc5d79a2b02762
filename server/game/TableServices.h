#pragma once

#include "rules/ComputerOpponent.h"
#include "rules/RandomSource.h"
#include "server/game/DiceSource.h"
#include "server/game/GameBackOffice.h"
#include "server/game/GameLoop.h"
#include "server/game/GameSettings.h"
#include "server/game/PlayerChannel.h"
#include "server/game/TableHost.h"
#include "server/metrics/GameMetrics.h"
#include "server/net/ServerLog.h"

namespace server::game {

// What the lobby and its tables borrow from the game server for their life.
struct GameServices {
    GameLoop& loop;
    PlayerChannel& channel;
    GameBackOffice& backOffice;
    DiceSource& dice;
    // Computer players' choices and delays, and which seat begins; nothing money depends on.
    rules::RandomSource& random;
    const rules::ComputerOpponent& opponent;
    const GameSettings& settings;
    net::ServerLog& log;
    metrics::GameMetrics& metrics;
};

// A table's services: the game's, and the lobby that keeps it.
struct TableServices : GameServices {
    TableHost& host;
};

}  // namespace server::game
