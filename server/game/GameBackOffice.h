#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dice/DiceProof.h"
#include "server/auth/SessionTokens.h"
#include "server/common/Clock.h"
#include "server/game/GameLoop.h"
#include "server/game/IdentityResolver.h"
#include "server/game/TableDice.h"
#include "server/game/TableLedger.h"
#include "server/game/TableTerms.h"
#include "server/net/ServerLog.h"
#include "server/store/CatalogueStore.h"
#include "server/store/ConnectionPool.h"
#include "server/store/GroupCommitter.h"

namespace server::game {

// What the lobby needs to know before seating a player: the rooms on offer and what he can stake.
struct PlayerCheck {
    bool isFault = false;
    std::vector<store::Room> rooms;
    std::optional<std::int64_t> availablePaise;
};

struct OpeningResult {
    bool isFault = false;
    OpeningOutcome outcome;
};

// The game's border with the store: every question and money change of the game runs on the store
// workers, and its answer comes back on the game loop as a value (a database fault included), so the loop
// never blocks and nothing thrown crosses into the game.
class GameBackOffice final : public IdentityResolver {
public:
    using Runner = std::function<void(std::function<void()> job)>;

    struct Parts {
        store::ConnectionPool& pool;
        store::GroupCommitter& money;
        const auth::SessionTokens& sessions;
        const Clock& clock;
        GameLoop& loop;
        Runner runBlocking;
        net::ServerLog& log;
        // Database faults of the work above.
        metrics::Counter& storeErrors;
    };

    explicit GameBackOffice(Parts parts) : parts_(std::move(parts)) {}

    void Identify(std::string token, Done done) override;
    void CheckPlayer(std::int64_t accountId, std::function<void(PlayerCheck)> done);
    // The table's dice are kept in the same transaction as its record and fees, before its first roll.
    void OpenTable(TableTerms terms, std::vector<std::int64_t> humans, TableDice dice,
                   std::function<void(OpeningResult)> done);
    // Keeps a roll as it is drawn, so that a match cut short by a stop still has its rolls in its proof; a
    // fault is logged, and the settlement writes every roll again. The rolls drawn while a write of rolls
    // waits for its worker join it: one job and one commit for all of them, so that under load the records
    // keep up with the play and the fees and prizes never queue behind a record each.
    void RecordRoll(std::string tableId, dice::DiceRoll roll);
    // `done` hears whether the settlement is recorded (now or before); false on a database fault. Every roll
    // of the match is kept in the same transaction.
    void SettleTable(std::string tableId, std::int64_t winnerAccountId, std::int64_t prizePaise,
                     std::vector<dice::DiceRoll> rolls, std::function<void(bool)> done);
    void FindTable(std::string tableId, std::function<void(std::optional<TableRecord>)> done);
    // The proof of a table that is over, for one of its players; nothing for anyone else.
    void FindProof(std::string tableId, std::int64_t accountId,
                   std::function<void(std::optional<dice::DiceProof>)> done);

    // The tables recorded as running, by any node of a cluster; empty on a database fault.
    void RunningTables(std::function<void(std::vector<std::string>)> done);
    // Refunds one running table whose owner is gone; `done` hears whether this call refunded it.
    void RefundTable(std::string tableId, std::function<void(bool)> done);

    // Blocking, before the game listens: refunds every table the last run left running.
    std::vector<std::string> RefundInterruptedTables();

private:
    template <typename Result>
    void Answer(std::function<void(Result)> done, Result result) {
        parts_.loop.Post([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
    }
    void Fault(const char* what, const std::exception& fault);
    void WritePendingRolls();

    struct PendingRoll {
        std::string tableId;
        dice::DiceRoll roll;
    };

    Parts parts_;
    // Drawn on the loop, taken by the store worker that writes them.
    std::mutex rollsMutex_;
    std::vector<PendingRoll> pendingRolls_;
    bool isWritingRolls_ = false;
};

}  // namespace server::game
