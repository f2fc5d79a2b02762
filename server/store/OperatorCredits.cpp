#include "server/store/OperatorCredits.h"

namespace server::store {

std::optional<std::int64_t> OperatorCredits::Grant(std::int64_t accountId, Wallet wallet, std::int64_t amountPaise,
                                                   const std::string& note, std::int64_t now) {
    if (amountPaise <= 0) return std::nullopt;
    // The player's history shows the reference, so it carries the operator's note.
    const std::string reference = note.empty() ? "admin" : note;
    if (!Ledger(connection_).Post(LedgerEntry{accountId, wallet, "admin_credit", amountPaise, reference, std::nullopt}))
        return std::nullopt;
    // Post writes the ledger row last, so its id is the connection's last insert.
    const std::int64_t ledgerId = connection_.LastInsertId();
    auto insert = connection_.Prepare(
        "INSERT INTO operator_credits (ledger_id, account_id, wallet, amount_paise, note, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?)");
    insert.Bind(1, ledgerId).Bind(2, accountId).Bind(3, std::string_view(WalletName(wallet)));
    insert.Bind(4, amountPaise).Bind(5, std::string_view(note)).Bind(6, now).Run();
    return ledgerId;
}

}  // namespace server::store
