/*
 * Stores deposit orders and lets each leave the created status once, with the database row
 * deciding which call wins.
 */
#include "server/store/PaymentOrderStore.h"

namespace server::store {

std::optional<PaymentOrder> PaymentOrderStore::Find(const std::string& orderId) {
    auto query =
        connection_.Prepare("SELECT order_id, account_id, amount_paise, status FROM payment_orders WHERE order_id = ?");
    query.Bind(1, std::string_view(orderId));
    if (!query.Step()) return std::nullopt;
    return PaymentOrder{query.Text(0), query.Int(1), query.Int(2), query.Text(3)};
}

void PaymentOrderStore::Create(const PaymentOrder& order, std::int64_t now) {
    // order.status is not read: the row starts as created, the one status Complete accepts.
    auto insert = connection_.Prepare(
        "INSERT INTO payment_orders (order_id, account_id, amount_paise, status, created_at) VALUES (?, ?, ?, "
        "'created', ?)");
    insert.Bind(1, std::string_view(order.orderId))
        .Bind(2, order.accountId)
        .Bind(3, order.amountPaise)
        .Bind(4, now)
        .Run();
}

bool PaymentOrderStore::Complete(const std::string& orderId, const std::string& status, std::int64_t now) {
    // Test and change are one statement, so a second call for the same order matches no row and
    // returns false, as does an unknown order id.
    auto update = connection_.Prepare(
        "UPDATE payment_orders SET status = ?, completed_at = ? WHERE order_id = ? AND status = 'created'");
    update.Bind(1, std::string_view(status)).Bind(2, now).Bind(3, std::string_view(orderId)).Run();
    return connection_.Changes() > 0;
}

}  // namespace server::store
