/*
 * Fills a database with accounts that can play at once: after both schemas are migrated, each
 * account is created, confirmed, credited and given a session token over one connection, inside a
 * single transaction.
 */
#include "bench/gameserver/BenchAccounts.h"

#include "server/auth/Secrets.h"
#include "server/auth/SessionTokens.h"
#include "server/common/Clock.h"
#include "server/game/GameSchema.h"
#include "server/store/AccountStore.h"
#include "server/store/Connection.h"
#include "server/store/Ledger.h"
#include "server/store/Schema.h"
#include "server/store/Transaction.h"

#include <stdexcept>

namespace server::bench {

// Entry i of tokens and entry i of userIds belong to the same account, and callers slice both
// lists by the same index. Throws when the database or the secure generator cannot be prepared.
Players MakeAccounts(const std::string& dbPath, int count) {
    std::string error;
    auto connection = store::Connection::Open(dbPath, store::Durability::Normal, error);
    if (!connection || !store::Schema::Migrate(*connection).empty() ||
        !game::GameSchema::Migrate(*connection).empty()) {
        throw std::runtime_error("cannot prepare the database: " + error);
    }
    if (!auth::Secrets::Initialise()) throw std::runtime_error("cannot start the secure generator");
    const SystemClock clock;
    const auth::SessionTokens sessions(clock);
    Players players;
    store::Transaction transaction(*connection);
    for (int i = 0; i < count; ++i) {
        store::NewAccount account;
        account.userName = "Player" + std::to_string(i);
        // Counting up from a fixed base keeps numbers distinct within a run: i = 7 gives
        // 9300000007 and referral code B100007. The base exceeds 32 bits, hence LL.
        account.mobile = std::to_string(9300000000LL + i);
        account.loginType = "custom";
        account.referralCode = "B" + std::to_string(100000 + i);
        account.country = "India";
        const std::int64_t id = store::AccountStore(*connection).Create(account);
        // An account, not a registration: its number is confirmed, so its sessions are good.
        store::AccountStore(*connection).Confirm(id, clock.NowSeconds());
        store::Ledger(*connection)
            .Credit(store::LedgerEntry{id, store::Wallet::Main, "deposit", 100000, "bench", std::nullopt});
        players.tokens.push_back(sessions.Issue(*connection, id));
        players.userIds.push_back(std::to_string(id));
    }
    // One commit covers all the accounts, instead of one per account.
    transaction.Commit();
    return players;
}

}  // namespace server::bench
