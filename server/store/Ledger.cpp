/*
 * Moves money between accounts' wallets and the ledger table: Post, Credit and Spend all end in
 * PostAndRead, which changes the balance and then inserts the matching row. Being two statements,
 * they need the caller's transaction around them. Refusals come back as false or no value, while
 * states that should not occur throw StoreError so that the transaction is abandoned.
 */
#include "server/store/Ledger.h"

#include "server/store/StoreError.h"

#include <algorithm>
#include <chrono>

namespace server::store {

namespace {

// The result is joined into SQL text, so it must only ever be one of these fixed names.
std::string BalanceColumn(Wallet wallet) {
    switch (wallet) {
        case Wallet::Main: return "main_paise";
        case Wallet::Win: return "win_paise";
        case Wallet::Bonus: return "bonus_paise";
    }
    return "main_paise";
}

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t WalletBalance(const Balances& balances, Wallet wallet) {
    switch (wallet) {
        case Wallet::Main: return balances.mainPaise;
        case Wallet::Win: return balances.winPaise;
        case Wallet::Bonus: return balances.bonusPaise;
    }
    return 0;
}

}  // namespace

// These words are stored in the ledger rows and matched by SumOfEntries; changing one would leave
// older rows out of the sum.
const char* WalletName(Wallet wallet) {
    switch (wallet) {
        case Wallet::Main: return "main";
        case Wallet::Win: return "win";
        case Wallet::Bonus: return "bonus";
    }
    return "main";
}

std::optional<Wallet> WalletFromName(std::string_view name) {
    if (name == "main") return Wallet::Main;
    if (name == "win") return Wallet::Win;
    if (name == "bonus") return Wallet::Bonus;
    return std::nullopt;
}

std::optional<Balances> Ledger::Read(std::int64_t accountId) {
    auto query = connection_.Prepare(
        std::string("SELECT main_paise, win_paise, bonus_paise FROM accounts WHERE id = ?") + connection_.RowLock());
    query.Bind(1, accountId);
    if (!query.Step()) return std::nullopt;
    return Balances{query.Int(0), query.Int(1), query.Int(2)};
}

// The empty function makes the row keep the entry's own reference.
bool Ledger::Post(const LedgerEntry& entry) { return PostAndRead(entry, {}).has_value(); }

std::optional<Balances> Ledger::PostAndRead(const LedgerEntry& entry, const std::function<std::string()>& record) {
    const std::string column = BalanceColumn(entry.wallet);
    // One statement checks the balance, changes it and reads the result, on the row as a concurrent writer
    // left it (the update waits for that writer's lock and reads the row again), so no read of the row goes
    // before or after it.
    auto update = connection_.Prepare("UPDATE accounts SET " + column + " = " + column + " + ? WHERE id = ? AND " +
                                      column + " + ? >= 0 RETURNING main_paise, win_paise, bonus_paise");
    // The amount is bound twice, once to add and once to test. With a balance of 500, an amount of
    // -700 fails the test as -200, and -500 passes as 0.
    update.Bind(1, entry.amountPaise).Bind(2, entry.accountId).Bind(3, entry.amountPaise);
    // No row means the account is missing or the wallet is short; the two are not told apart.
    if (!update.Step()) return std::nullopt;
    const Balances after{update.Int(0), update.Int(1), update.Int(2)};
    // Runs after the balance change and before the ledger row, which needs its answer. If it
    // throws, the changed balance is undone only by the caller's rollback.
    const std::string reference = record ? record() : entry.reference;
    auto insert = connection_.Prepare(
        "INSERT INTO ledger (account_id, wallet, kind, amount_paise, reference, idempotency_key, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, entry.accountId)
        .Bind(2, std::string_view(WalletName(entry.wallet)))
        .Bind(3, std::string_view(entry.kind));
    insert.Bind(4, entry.amountPaise).Bind(5, std::string_view(reference)).Bind(6, entry.idempotencyKey);
    // Nothing reads the row back in the transaction: it may go out without waiting, its fault failing the commit.
    insert.Bind(7, NowSeconds()).Send();
    return after;
}

void Ledger::Credit(const LedgerEntry& entry) {
    // The sign is tested first, so a zero or negative amount throws before anything is written.
    if (entry.amountPaise <= 0 || !Post(entry)) {
        throw StoreError("the ledger refused a credit of " + std::to_string(entry.amountPaise) + " paise to account " +
                             std::to_string(entry.accountId),
                         0);
    }
}

bool Ledger::Spend(std::int64_t accountId, std::int64_t amountPaise, const std::string& kind,
                   const std::string& reference, const std::optional<std::string>& idempotencyKey) {
    const auto balances = Read(accountId);
    // Checks the total before the first debit, so a refusal leaves every wallet untouched.
    if (!balances || amountPaise <= 0 || balances->AvailablePaise() < amountPaise) return false;
    std::int64_t remaining = amountPaise;
    // Spending 400 from main 300, bonus 50 and win 200 posts -300, -50 and -50, leaving 150 in
    // win. Each part is its own ledger row, and all carry the same reference and key.
    for (const Wallet wallet : {Wallet::Main, Wallet::Bonus, Wallet::Win}) {
        const std::int64_t part = std::min(remaining, WalletBalance(*balances, wallet));
        // Skips an empty wallet, and the wallets left once the amount is covered, so no zero rows
        // are written.
        if (part == 0) continue;
        // The part was read from the balance in this transaction, so only a broken database refuses it.
        if (!Post(LedgerEntry{accountId, wallet, kind, -part, reference, idempotencyKey}))
            throw StoreError("the ledger refused a debit it had checked for account " + std::to_string(accountId), 0);
        remaining -= part;
    }
    return true;
}

std::int64_t Ledger::SumOfEntries(std::int64_t accountId, Wallet wallet) {
    auto query =
        connection_.Prepare("SELECT COALESCE(SUM(amount_paise), 0) FROM ledger WHERE account_id = ? AND wallet = ?");
    query.Bind(1, accountId).Bind(2, std::string_view(WalletName(wallet)));
    // A wallet with no entries sums to 0 rather than null.
    return query.Step() ? query.Int(0) : 0;
}

}  // namespace server::store
