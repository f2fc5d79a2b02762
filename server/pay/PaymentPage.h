#pragma once

#include <optional>
#include <string>

#include "server/http/Services.h"
#include "server/net/Router.h"
#include "server/store/PaymentOrderStore.h"

namespace server::pay {

// The sandbox payment page opened in the game's web view. GET shows the order with "Pay" and "Cancel";
// the form posts back with a signature over the order as the server recorded it, so an edited amount or
// account is refused, and the order's state makes a second "Pay" change nothing.
class PaymentPage {
public:
    static constexpr std::int64_t kMinimumDepositPaise = 50 * 100;
    static constexpr std::int64_t kMaximumDepositPaise = 100000 * 100;

    explicit PaymentPage(const http::Services& services) : services_(services) {}

    void Register(net::Router& router, const std::string& base);
    net::HttpResponse Show(const net::HttpRequest& request);
    net::HttpResponse Confirm(const net::HttpRequest& request);

private:
    struct Order {
        std::string orderId;
        std::string customerId;
        std::string amount;
    };

    std::optional<Order> ParseAddress(const std::string& path) const;
    std::string Signature(const store::PaymentOrder& order) const;
    std::string FormPage(const store::PaymentOrder& order) const;
    static net::HttpResponse ResultPage(int status, const std::string& title, const std::string& text);
    net::HttpResponse Settle(store::Connection& connection, const store::PaymentOrder& order, bool pay);

    const http::Services& services_;
    std::string base_;
};

}  // namespace server::pay
