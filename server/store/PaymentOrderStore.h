#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/store/Connection.h"

namespace server::store {

struct PaymentOrder {
    std::string orderId;
    std::int64_t accountId = 0;
    std::int64_t amountPaise = 0;
    std::string status;  // created, paid, cancelled
};

// Deposit orders of the payment page, one row per order id: the row's state is what makes "Pay" count once.
class PaymentOrderStore {
public:
    explicit PaymentOrderStore(Connection& connection) : connection_(connection) {}

    std::optional<PaymentOrder> Find(const std::string& orderId);
    void Create(const PaymentOrder& order, std::int64_t now);
    // Completes a created order; false when it is already paid or cancelled.
    [[nodiscard]] bool Complete(const std::string& orderId, const std::string& status, std::int64_t now);

private:
    Connection& connection_;
};

}  // namespace server::store
