#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store/Connection.h"

namespace server::store {

struct Withdrawal {
    std::int64_t id = 0;
    std::int64_t accountId = 0;
    std::optional<std::string> orderId;
    std::int64_t amountPaise = 0;
    std::string method;  // bank, paytm
    std::optional<std::string> payoutMobile;
    std::string status;  // pending, approved, rejected
    std::string reason;
    std::int64_t createdAt = 0;
};

// Payout requests. The money leaves the win wallet when the request is made (held for the operator) and
// comes back with a refund entry if the operator rejects it.
class WithdrawalStore {
public:
    explicit WithdrawalStore(Connection& connection) : connection_(connection) {}

    std::int64_t Create(const Withdrawal& withdrawal);
    std::optional<Withdrawal> Find(std::int64_t id);
    // Moves a pending request to approved or rejected; false when it is not pending.
    [[nodiscard]] bool Decide(std::int64_t id, const std::string& status, const std::string& reason, std::int64_t now);
    std::vector<Withdrawal> List(bool pendingOnly, int limit);

private:
    Connection& connection_;
};

}  // namespace server::store
