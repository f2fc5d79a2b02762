#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/store/Connection.h"
#include "server/store/Ledger.h"

namespace server::store {

// Money an operator grants by hand. The credit is a ledger row (kind admin_credit) and a record of the grant
// naming that row, written in the caller's transaction: the audit counts a credit only when both exist.
class OperatorCredits {
public:
    explicit OperatorCredits(Connection& connection) : connection_(connection) {}

    // Credits the wallet and records the grant; the ledger row's id, or nothing (and nothing written) when
    // the account does not exist or the amount is not positive.
    [[nodiscard]] std::optional<std::int64_t> Grant(std::int64_t accountId, Wallet wallet, std::int64_t amountPaise,
                                                    const std::string& note, std::int64_t now);

private:
    Connection& connection_;
};

}  // namespace server::store
