#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "server/store/Connection.h"

namespace server::store {

enum class Wallet { Main, Win, Bonus };

const char* WalletName(Wallet wallet);
std::optional<Wallet> WalletFromName(std::string_view name);

struct Balances {
    std::int64_t mainPaise = 0;
    std::int64_t winPaise = 0;
    std::int64_t bonusPaise = 0;
    // What the player can stake: deposits, winnings and bonus together.
    std::int64_t AvailablePaise() const { return mainPaise + winPaise + bonusPaise; }
};

// One money movement as the ledger records it.
struct LedgerEntry {
    std::int64_t accountId = 0;
    Wallet wallet = Wallet::Main;
    std::string kind;  // deposit, withdrawal, withdrawal_refund, purchase, reward, admin_credit, stake, payout
    std::int64_t amountPaise = 0;  // signed: credits positive, debits negative
    std::string reference;         // order id, withdrawal id, item id, table id
    std::optional<std::string> idempotencyKey;
};

// The only writer of balances. Every change writes its ledger row and the balance together; the caller
// holds a Transaction so both commit or neither does, and the sum of an account's ledger rows per
// wallet always equals that wallet's balance.
class Ledger {
public:
    explicit Ledger(Connection& connection) : connection_(connection) {}

    // In a transaction, the balances read stay the account's until it ends: a concurrent writer of the
    // account waits, so a check made on them still holds when the change it allows is written.
    std::optional<Balances> Read(std::int64_t accountId);
    // Applies the entry; false (and nothing written) when it would make the wallet negative.
    [[nodiscard]] bool Post(const LedgerEntry& entry);
    // Post that also answers the balances the entry leaves, read by the statement that changes them (no
    // second read of the locked row); nothing when refused, with nothing written. `record`, when given, runs
    // once the balance has changed and makes what the entry is for (a withdrawal's request, only when the
    // money is there); its answer is the ledger row's reference instead of the entry's.
    [[nodiscard]] std::optional<Balances> PostAndRead(const LedgerEntry& entry,
                                                      const std::function<std::string()>& record);
    // Applies a credit (a positive amount), which only a missing account can refuse: that is a fault of the
    // books rather than an outcome, so it throws StoreError and the caller's transaction rolls back.
    void Credit(const LedgerEntry& entry);
    // Debits an amount from the main wallet first, then the bonus, then the winnings; false (and nothing
    // written) when the available balance is short.
    [[nodiscard]] bool Spend(std::int64_t accountId, std::int64_t amountPaise, const std::string& kind,
                             const std::string& reference, const std::optional<std::string>& idempotencyKey);
    // Sum of the account's ledger rows of one wallet; equals the balance unless the database was tampered with.
    std::int64_t SumOfEntries(std::int64_t accountId, Wallet wallet);

private:
    Connection& connection_;
};

}  // namespace server::store
