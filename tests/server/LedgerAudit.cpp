/*
 * Gives the server tests two checks: one compares stored wallet balances with their ledger sums in
 * SQL, the other cuts a hidden input's value out of a page.
 */
#include "tests/server/LedgerAudit.h"

namespace server::testing {

std::vector<std::string> UnbalancedWallets(store::Connection& connection) {
    // The cross join makes three rows per account. COALESCE turns a wallet without ledger rows
    // into 0, so its balance must be 0 too.
    auto query = connection.Prepare(
        "SELECT a.id, w.wallet, CASE w.wallet WHEN 'main' THEN a.main_paise WHEN 'win' THEN a.win_paise ELSE "
        "a.bonus_paise END, "
        "(SELECT COALESCE(SUM(l.amount_paise), 0) FROM ledger l WHERE l.account_id = a.id AND l.wallet = w.wallet) "
        "FROM accounts a CROSS JOIN (SELECT 'main' AS wallet UNION ALL SELECT 'win' UNION ALL SELECT 'bonus') w");
    std::vector<std::string> problems;
    while (query.Step()) {
        if (query.Int(2) == query.Int(3)) continue;
        problems.push_back("account " + std::to_string(query.Int(0)) + " " + query.Text(1) + ": balance " +
                           std::to_string(query.Int(2)) + " but ledger " + std::to_string(query.Int(3)));
    }
    return problems;
}

std::string HiddenInput(const std::string& html, const std::string& name) {
    // The value attribute must follow the name directly, one space apart.
    const std::string marker = "name=\"" + name + "\" value=\"";
    const auto start = html.find(marker);
    if (start == std::string::npos) return "";
    const auto valueStart = start + marker.size();
    return html.substr(valueStart, html.find('"', valueStart) - valueStart);
}

}  // namespace server::testing
