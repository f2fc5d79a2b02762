/*
 * Keeps payout requests in the withdrawals table and maps its rows to Withdrawal values. A request
 * is inserted as pending, can be looked up or listed, and leaves the pending state through one
 * guarded update. Both reading methods share one column list and one row reader, which have to
 * change together.
 */
#include "server/store/WithdrawalStore.h"

#include "server/store/StoreError.h"

namespace server::store {

namespace {

// ReadWithdrawal reads these by position, so a column added or moved here shifts its numbers
// there.
const char* const kColumns =
    "id, account_id, order_id, amount_paise, method, payout_mobile, status, reason, created_at";

Withdrawal ReadWithdrawal(const Query& query) {
    Withdrawal withdrawal;
    withdrawal.id = query.Int(0);
    withdrawal.accountId = query.Int(1);
    withdrawal.orderId = query.OptionalText(2);
    withdrawal.amountPaise = query.Int(3);
    withdrawal.method = query.Text(4);
    withdrawal.payoutMobile = query.OptionalText(5);
    withdrawal.status = query.Text(6);
    withdrawal.reason = query.Text(7);
    withdrawal.createdAt = query.Int(8);
    return withdrawal;
}

}  // namespace

// Ignores the id, status and reason of its argument: the database gives the id and a new row
// starts as pending.
std::int64_t WithdrawalStore::Create(const Withdrawal& withdrawal) {
    auto insert = connection_.Prepare(
        "INSERT INTO withdrawals (account_id, order_id, amount_paise, method, payout_mobile, status, created_at) "
        "VALUES (?, ?, ?, ?, ?, 'pending', ?) RETURNING id");
    insert.Bind(1, withdrawal.accountId).Bind(2, withdrawal.orderId).Bind(3, withdrawal.amountPaise);
    insert.Bind(4, std::string_view(withdrawal.method)).Bind(5, withdrawal.payoutMobile).Bind(6, withdrawal.createdAt);
    // The id comes back with the insert: on PostgreSQL asking for it afterwards is another round trip,
    // made while the withdrawal's account is locked.
    if (!insert.Step()) throw StoreError("database: the new withdrawal's id did not come back", 0);
    return insert.Int(0);
}

std::optional<Withdrawal> WithdrawalStore::Find(std::int64_t id) {
    auto query = connection_.Prepare(std::string("SELECT ") + kColumns + " FROM withdrawals WHERE id = ?");
    query.Bind(1, id);
    if (!query.Step()) return std::nullopt;
    return ReadWithdrawal(query);
}

bool WithdrawalStore::Decide(std::int64_t id, const std::string& status, const std::string& reason, std::int64_t now) {
    // The status test sits in the update itself, so of two decisions on one request the second
    // matches no row and cannot overwrite the first.
    auto update = connection_.Prepare(
        "UPDATE withdrawals SET status = ?, reason = ?, decided_at = ? WHERE id = ? AND status = 'pending'");
    update.Bind(1, std::string_view(status)).Bind(2, std::string_view(reason)).Bind(3, now).Bind(4, id).Run();
    // Read straight after the update, before another statement on this connection can alter the
    // count.
    return connection_.Changes() > 0;
}

std::vector<Withdrawal> WithdrawalStore::List(bool pendingOnly, int limit) {
    // The first parameter switches the filter off when it is 0, so one SQL text serves both kinds
    // of list.
    auto query = connection_.Prepare(std::string("SELECT ") + kColumns +
                                     " FROM withdrawals WHERE (? = 0 OR status = 'pending') ORDER BY id LIMIT ?");
    query.Bind(1, static_cast<std::int64_t>(pendingOnly ? 1 : 0)).Bind(2, static_cast<std::int64_t>(limit));
    std::vector<Withdrawal> rows;
    while (query.Step()) rows.push_back(ReadWithdrawal(query));
    return rows;
}

}  // namespace server::store
