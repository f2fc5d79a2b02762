/*
 * Turns the game's questions into jobs for the store workers and posts the results back to the
 * loop. Reads take a connection from the pool, while changes run inside parts_.money as one
 * transaction each. A job catches what the store throws, passes it to Fault and answers with a
 * value that stands for failure. Rolls differ: they gather in a list under rollsMutex_ and are
 * written in batches without an answer. Jobs capture `this`, so the object must outlive all it has
 * handed to runBlocking.
 */
#include "server/game/GameBackOffice.h"

#include "server/game/TableDiceStore.h"
#include "server/store/AccountStore.h"
#include "server/store/Ledger.h"
#include "server/store/SettingsStore.h"
#include "server/store/StoreError.h"

namespace server::game {

// `what` completes the sentence in the log, as in "store fault while paying a prize". Only store
// errors are counted; another exception, such as a setting that is not a number, is just logged.
void GameBackOffice::Fault(const char* what, const std::exception& fault) {
    if (store::IsStoreError(fault)) parts_.storeErrors.Add();
    parts_.log.Write(std::string("game: store fault while ") + what + ": " + fault.what());
}

// An unknown token, a missing account, a blocked one and a database fault all give an empty
// identity, and only the log tells the fault apart. The account is read on each call, so a block
// takes effect even while the token still resolves.
void GameBackOffice::Identify(std::string token, Done done) {
    parts_.runBlocking([this, token = std::move(token), done = std::move(done)]() mutable {
        std::optional<PlayerIdentity> identity;
        try {
            auto connection = parts_.pool.Acquire();
            if (const auto accountId = parts_.sessions.Resolve(*connection, token)) {
                const auto account = store::AccountStore(*connection).FindById(*accountId);
                if (account && !account->blocked) identity = PlayerIdentity{account->id, account->userName};
            }
        } catch (const std::exception& fault) {
            Fault("checking a session token", fault);
        }
        Answer(std::move(done), std::move(identity));
    });
}

void GameBackOffice::CheckPlayer(std::int64_t accountId, std::function<void(PlayerCheck)> done) {
    parts_.runBlocking([this, accountId, done = std::move(done)]() mutable {
        PlayerCheck check;
        try {
            auto connection = parts_.pool.Acquire();
            const std::string commission = store::SettingsStore(*connection).Get("commission_basis_points", "1000");
            // The setting is text in basis points, so the default "1000" means 10%. std::stoll
            // throws on text that does not start with a number, and the player check then ends as
            // a fault.
            check.rooms = store::CatalogueStore(*connection).Rooms(std::stoll(commission));
            if (const auto balances = store::Ledger(*connection).Read(accountId))
                check.availablePaise = balances->AvailablePaise();
        } catch (const std::exception& fault) {
            Fault("reading rooms and balance", fault);
            // Replaces the whole value, so rooms read before the balance failed are not passed on.
            // Without isFault, an empty availablePaise means the ledger had no balances for this
            // account.
            check = PlayerCheck{true, {}, std::nullopt};
        }
        Answer(std::move(done), std::move(check));
    });
}

void GameBackOffice::OpenTable(TableTerms terms, std::vector<std::int64_t> humans, TableDice dice,
                               std::function<void(OpeningResult)> done) {
    parts_.runBlocking([this, terms = std::move(terms), humans = std::move(humans), dice = std::move(dice),
                        done = std::move(done)]() mutable {
        OpeningResult result;
        try {
            const std::int64_t now = parts_.clock.NowSeconds();
            parts_.money.Run([&](store::Connection& connection) {
                result.outcome = TableLedger(connection).Open(terms, humans, now);
                // A table that was not opened is an ordinary outcome, not a fault: no dice are
                // kept, and the caller reads the reason from the outcome.
                if (result.outcome.isOpened) TableDiceStore(connection).Keep(dice);
            });
        } catch (const std::exception& fault) {
            Fault("taking entry fees", fault);
            // The outcome may already say the table is opened when Run throws, so it is
            // overwritten rather than only flagged.
            result = OpeningResult{true, {}};
        }
        Answer(std::move(done), std::move(result));
    });
}

void GameBackOffice::RecordRoll(std::string tableId, dice::DiceRoll roll) {
    {
        std::lock_guard lock(rollsMutex_);
        pendingRolls_.push_back(PendingRoll{std::move(tableId), roll});
        // The flag is true while a queued job has yet to take the list. If three rolls arrive
        // before a worker is free, the first queues the job and the other two only join the list.
        if (isWritingRolls_) return;
        isWritingRolls_ = true;
    }
    // Called after the lock is released: WritePendingRolls takes the same mutex, which is not
    // recursive, so a runner that executed the job on the spot would deadlock.
    parts_.runBlocking([this] { WritePendingRolls(); });
}

void GameBackOffice::WritePendingRolls() {
    std::vector<PendingRoll> rolls;
    {
        std::lock_guard lock(rollsMutex_);
        // Only the swap happens under the lock, so the loop never waits on the database to record
        // a roll. The flag has to fall in the same locked section: were it cleared after the
        // write, a roll added meanwhile would sit in the list with no job to take it.
        rolls.swap(pendingRolls_);
        // From here a roll drawn starts a write of its own, behind whatever the workers have queued since.
        isWritingRolls_ = false;
    }
    try {
        parts_.money.Run([&](store::Connection& connection) {
            TableDiceStore dice(connection);
            // The batch may mix several tables and is written in the order drawn, all in one
            // transaction. A fault therefore loses the whole batch, which is not put back in the
            // list.
            for (const auto& pending : rolls) dice.AddRolls(pending.tableId, {pending.roll});
        });
    } catch (const std::exception& fault) {
        Fault("keeping rolls", fault);
    }
}

void GameBackOffice::SettleTable(std::string tableId, std::int64_t winnerAccountId, std::int64_t prizePaise,
                                 std::vector<dice::DiceRoll> rolls, std::function<void(bool)> done) {
    parts_.runBlocking([this, tableId = std::move(tableId), winnerAccountId, prizePaise, rolls = std::move(rolls),
                        done = std::move(done)]() mutable {
        // Only an exception turns this false. Say the first call fails and answers false: a repeat
        // that settles the table answers true, and a further one finds it settled, logs that and
        // answers true again without paying.
        bool isRecorded = true;
        try {
            const std::int64_t now = parts_.clock.NowSeconds();
            bool isSettledNow = false;
            parts_.money.Run([&](store::Connection& connection) {
                // RecordRoll has usually stored some of these rolls already, so AddRolls has to
                // accept repeats. Sharing the transaction with Settle means the prize is not
                // recorded without the rolls behind it.
                TableDiceStore(connection).AddRolls(tableId, rolls);
                isSettledNow = TableLedger(connection).Settle(tableId, winnerAccountId, prizePaise, now);
            });
            // Settled already (or refunded after a restart): the prize is not paid a second time.
            if (!isSettledNow) parts_.log.Write("game: table " + tableId + " was settled before; no prize paid now");
        } catch (const std::exception& fault) {
            Fault("paying a prize", fault);
            isRecorded = false;
        }
        Answer(std::move(done), isRecorded);
    });
}

// A fault leaves the record empty, so `done` cannot tell it from a table that was not found.
void GameBackOffice::FindTable(std::string tableId, std::function<void(std::optional<TableRecord>)> done) {
    parts_.runBlocking([this, tableId = std::move(tableId), done = std::move(done)]() mutable {
        std::optional<TableRecord> record;
        try {
            auto connection = parts_.pool.Acquire();
            record = TableLedger(*connection).Find(tableId);
        } catch (const std::exception& fault) {
            Fault("reading a table's record", fault);
        }
        Answer(std::move(done), std::move(record));
    });
}

void GameBackOffice::FindProof(std::string tableId, std::int64_t accountId,
                               std::function<void(std::optional<dice::DiceProof>)> done) {
    parts_.runBlocking([this, tableId = std::move(tableId), accountId, done = std::move(done)]() mutable {
        std::optional<dice::DiceProof> proof;
        try {
            auto connection = parts_.pool.Acquire();
            TableDiceStore store(*connection);
            // Membership is checked first, so the proof is not even read for an outsider. Someone
            // who did not play, a table without a finished proof and a fault all look the same to
            // the caller.
            if (store.IsPlayer(tableId, accountId)) proof = store.FinishedProof(tableId);
        } catch (const std::exception& fault) {
            Fault("reading a table's dice", fault);
        }
        Answer(std::move(done), std::move(proof));
    });
}

// An empty answer does not prove that no table is running, since a fault gives the same; the log
// holds the difference.
void GameBackOffice::RunningTables(std::function<void(std::vector<std::string>)> done) {
    parts_.runBlocking([this, done = std::move(done)]() mutable {
        std::vector<std::string> running;
        try {
            auto connection = parts_.pool.Acquire();
            running = TableLedger(*connection).RunningTables();
        } catch (const std::exception& fault) {
            Fault("listing the running tables", fault);
        }
        Answer(std::move(done), std::move(running));
    });
}

void GameBackOffice::RefundTable(std::string tableId, std::function<void(bool)> done) {
    parts_.runBlocking([this, tableId = std::move(tableId), done = std::move(done)]() mutable {
        bool isRefunded = false;
        try {
            const std::int64_t now = parts_.clock.NowSeconds();
            parts_.money.Run([&](store::Connection& connection) {
                // Whether the table is still running is decided inside the transaction, because
                // the list from RunningTables may be out of date by the time this job runs.
                isRefunded = TableLedger(connection).RefundIfRunning(tableId, now);
            });
        } catch (const std::exception& fault) {
            Fault("refunding a table of a lost node", fault);
        }
        Answer(std::move(done), isRefunded);
    });
}

// Works on the calling thread and returns directly, without a worker or the loop. It has no catch
// of its own, so a store fault reaches the caller as an exception.
std::vector<std::string> GameBackOffice::RefundInterruptedTables() {
    std::vector<std::string> refunded;
    const std::int64_t now = parts_.clock.NowSeconds();
    parts_.money.Run([&](store::Connection& connection) { refunded = TableLedger(connection).RefundInterrupted(now); });
    return refunded;
}

}  // namespace server::game
