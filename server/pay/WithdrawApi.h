#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/http/Authenticator.h"
#include "server/http/Services.h"
#include "server/net/Router.h"

namespace server::pay {

// Payout requests from the win wallet. The bank form (with paymentType) and the direct Paytm form
// (without) share one address and differ in how they report a refusal, as the game reads them.
class WithdrawApi {
public:
    static constexpr std::int64_t kBankMinimumPaise = 100 * 100;
    static constexpr std::int64_t kPaytmMinimumPaise = 50 * 100;

    explicit WithdrawApi(const http::Services& services) : services_(services), authenticator_(services) {}

    void Register(net::Router& router, const std::string& base);
    net::HttpResponse Withdraw(const net::HttpRequest& request);

private:
    struct Form {
        std::string amount;
        std::string method;  // bank, paytm
        bool directPaytm = false;
        std::optional<std::string> payoutMobile;
        std::optional<std::string> orderId;
    };

    nlohmann::json Apply(store::Connection& connection, const store::Account& account, const Form& form,
                         const std::optional<std::string>& key) const;
    static nlohmann::json Refusal(const Form& form, const std::string& message, int success = 0);

    const http::Services& services_;
    http::Authenticator authenticator_;
};

}  // namespace server::pay
