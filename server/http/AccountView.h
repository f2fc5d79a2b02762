#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "server/store/AccountStore.h"
#include "server/store/Connection.h"

namespace server::http {

// The account as the game reads it after a login: the members of `result`, balances as decimal text.
class AccountView {
public:
    // "Verified" when the mobile number, one identity document and the bank details are all verified.
    static std::string KycStatus(store::Connection& connection, const store::Account& account);
    static nlohmann::json Result(store::Connection& connection, const store::Account& account);
    // The whole answer that hands out a session: the result with its token.
    static nlohmann::json SessionAnswer(store::Connection& connection, const store::Account& account,
                                        const std::string& message, const std::string& token);
};

}  // namespace server::http
