/*
 * Reads one page of an account's ledger with a single joined query, so that a withdrawal's row
 * also carries its decision.
 */
#include "server/store/TransactionHistory.h"

namespace server::store {

std::vector<HistoryRow> TransactionHistory::Page(std::int64_t accountId, int pageNo, int pageSize) {
    // A withdrawal's reference holds its id as text. The CASE yields NULL for other kinds, so they
    // match no withdrawal.
    auto query = connection_.Prepare(
        "SELECT l.id, l.created_at, l.amount_paise, l.kind, l.wallet, l.reference, "
        "CASE WHEN l.kind = 'withdrawal' THEN CASE w.status WHEN 'approved' THEN 'Yes' WHEN 'pending' THEN 'Pending' "
        "ELSE 'No' END ELSE 'Yes' END "
        "FROM ledger l LEFT JOIN withdrawals w "
        "ON w.id = CASE WHEN l.kind = 'withdrawal' THEN CAST(l.reference AS INTEGER) END "
        "WHERE l.account_id = ? ORDER BY l.id DESC LIMIT ? OFFSET ?");
    query.Bind(1, accountId).Bind(2, static_cast<std::int64_t>(pageSize));
    // Pages count from 0: page 2 of 20 rows skips 40. Widened before multiplying, so the product
    // cannot overflow an int.
    query.Bind(3, static_cast<std::int64_t>(pageNo) * pageSize);
    std::vector<HistoryRow> rows;
    while (query.Step()) {
        rows.push_back(HistoryRow{query.Int(0), query.Int(1), query.Int(2), query.Text(3), query.Text(4), query.Text(5),
                                  query.Text(6)});
    }
    return rows;
}

}  // namespace server::store
