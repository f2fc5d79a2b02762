/*
 * Builds the JSON that shows an account to the game, reading balances and KYC state through the
 * caller's connection, so that inside a transaction it reflects what that transaction has already
 * written.
 */
#include "server/http/AccountView.h"

#include "server/common/Money.h"
#include "server/store/KycStore.h"
#include "server/store/Ledger.h"

namespace server::http {

// Both the number and the documents must be verified, so an account that changes its number shows
// "Pending" until the OTP proves the new one.
std::string AccountView::KycStatus(store::Connection& connection, const store::Account& account) {
    const auto kyc = store::KycStore(connection).Find(account.id);
    return account.mobileVerified && kyc.DocumentsVerified() ? "Verified" : "Pending";
}

nlohmann::json AccountView::Result(store::Connection& connection, const store::Account& account) {
    // An account with no balances in the ledger is shown with default ones instead of failing.
    const auto balances = store::Ledger(connection).Read(account.id).value_or(store::Balances{});
    return {
        {"userId", std::to_string(account.id)},
        {"userName", account.userName},
        {"emailId", account.email.value_or("")},
        {"mobile", account.mobile},
        {"socialId", account.socialId.value_or("")},
        {"referalCode", account.referralCode},
        {"kycStatus", KycStatus(connection, account)},
        {"mainWallet", Money::FormatPaise(balances.mainPaise)},
        {"winWallet", Money::FormatPaise(balances.winPaise)},
        {"bonus", Money::FormatPaise(balances.bonusPaise)},
        {"availableBalance", Money::FormatPaise(balances.AvailablePaise())},
    };
}

nlohmann::json AccountView::SessionAnswer(store::Connection& connection, const store::Account& account,
                                          const std::string& message, const std::string& token) {
    // The token is added here alone, so a plain Result, as UpdateProfile returns, never carries
    // one.
    nlohmann::json result = Result(connection, account);
    result["token"] = token;
    return {{"status", true}, {"success", 1}, {"message", message}, {"result", result}};
}

}  // namespace server::http
