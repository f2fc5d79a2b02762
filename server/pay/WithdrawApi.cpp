/*
 * Turns a withdrawal request into a debit of the win wallet and a stored withdrawal row. Withdraw
 * reads the form, authorises the caller, then has IdempotentOperation::Run call Apply, which
 * checks the business rules in order and posts the debit, creating the row inside the posting's
 * callback. Malformed input is answered with a 400, whereas a broken business rule travels as an
 * ordinary Ok answer whose JSON carries the refusal.
 */
#include "server/pay/WithdrawApi.h"

#include "server/common/Money.h"
#include "server/http/AccountView.h"
#include "server/http/Answers.h"
#include "server/http/IdempotentOperation.h"
#include "server/http/InputRules.h"
#include "server/http/RequestBody.h"
#include "server/store/Ledger.h"
#include "server/store/WithdrawalStore.h"

namespace server::pay {

// The handler captures this object, so it must outlive the router's use of the route.
void WithdrawApi::Register(net::Router& router, const std::string& base) {
    router.Add("POST", base + "/Withdraw/addWithdrawAmount", [this](const net::HttpRequest& r) { return Withdraw(r); });
}

nlohmann::json WithdrawApi::Refusal(const Form& form, const std::string& message, int success) {
    // The bank form's refusals are "handled" answers (status true); the direct Paytm form's are not.
    return {{"status", !form.directPaytm}, {"success", success}, {"msg", message}, {"message", message}};
}

net::HttpResponse WithdrawApi::Withdraw(const net::HttpRequest& request) {
    http::RequestBody body(request);
    const std::string userId = body.Text("userId", 20);
    Form form;
    form.amount = body.Text("withdrawAmount", 20);
    const auto paymentType = body.NullableText("paymentType", 20);
    form.payoutMobile = body.NullableText("userMobileNo", 20);
    form.orderId = body.NullableText("orderId", 64);
    // Checked once after all five reads and before any of the values is used.
    if (auto error = body.Error()) return *error;
    // A missing paymentType selects the direct form and also defaults the method to paytm. An
    // explicit "paytm" passes through the same Paytm checks, but its refusals report status true.
    form.directPaytm = !paymentType;
    form.method = paymentType.value_or("paytm");
    if (form.method != "bank" && form.method != "paytm")
        return net::HttpResponse::JsonError(400, "paymentType must be bank or paytm");
    if (form.orderId && !http::InputRules::IsIdentifier(*form.orderId, 64)) {
        return net::HttpResponse::JsonError(400, "orderId must be letters and digits");
    }
    const auto key = request.Header("idempotency-key");
    if (key && key->size() > http::IdempotentOperation::kMaxKeyLength)
        return net::HttpResponse::JsonError(400, "Idempotency-Key is too long");

    auto connection = services_.pool.Acquire();
    auto caller = authenticator_.Authorise(*connection, request, userId);
    // The variant holds either a ready answer, returned as it is, or the account. The reference
    // below points into caller, which has to stay alive until Run returns.
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) return *refusal;
    const auto& account = std::get<store::Account>(caller);
    const std::optional<std::string> ledgerKey = key ? std::optional<std::string>(std::string(*key)) : std::nullopt;
    // Apply writes through the connection that Run passes to the callback, not the one acquired
    // above for authorising.
    const auto answer =
        http::IdempotentOperation::Run(services_.money, services_.clock, account.id, request, "withdraw", form.orderId,
                                       [&](store::Connection& c) { return Apply(c, account, form, ledgerKey); });
    return http::Answers::Ok(answer);
}

nlohmann::json WithdrawApi::Apply(store::Connection& connection, const store::Account& account, const Form& form,
                                  const std::optional<std::string>& key) const {
    // Unparsable and zero amounts stop here. Both minimums below are positive, so an amount that
    // reaches the ledger is positive too and its negation is a debit.
    const auto amount = Money::ParsePaise(form.amount);
    if (!amount || *amount == 0) return Refusal(form, "Please Enter valid amount to withdraw");
    if (!account.mobileVerified) return Refusal(form, "Please verify your mobile number.");
    if (form.method == "bank") {
        if (http::AccountView::KycStatus(connection, account) != "Verified") {
            return Refusal(form, "Your KYC is not completed, please make sure to submit all details.");
        }
        // The minimum is 100 * 100 = 10000 paise, so 9999 is refused and 10000 passes. This is the
        // one refusal with success 2; the others keep the default 0.
        if (*amount < kBankMinimumPaise) return Refusal(form, "Withdraw amount should be greater than or equal 100", 2);
    } else {
        // Here the limit is 50 * 100 = 5000 paise: 4999 is refused, 5000 passes.
        if (*amount < kPaytmMinimumPaise) return Refusal(form, "Withdraw amount should be greater than or equal to 50");
        if (!form.payoutMobile || !http::InputRules::IsMobile(*form.payoutMobile)) {
            return Refusal(form, "Please enter valid mobile number which is linked with Paytm.");
        }
    }
    store::Withdrawal withdrawal;
    withdrawal.accountId = account.id;
    withdrawal.orderId = form.orderId;
    withdrawal.amountPaise = *amount;
    withdrawal.method = form.method;
    // A bank payout records the account's own number and ignores any userMobileNo that was sent.
    withdrawal.payoutMobile = form.method == "paytm" ? form.payoutMobile : std::optional<std::string>(account.mobile);
    withdrawal.createdAt = services_.clock.NowSeconds();
    // The balance changes first: the request's row refers to the account, and inserting it before the
    // change would take a share lock on the account's row that every other withdrawal of it then contends
    // with. The account stays locked from the change to the commit, for as few statements as can be.
    std::int64_t id = 0;
    // A withdrawal of 5000 paise posts -5000. The callback sets id from the new row, so id means
    // something only when the posting succeeds; an empty result is answered as too little balance.
    const auto after =
        store::Ledger(connection)
            .PostAndRead(store::LedgerEntry{account.id, store::Wallet::Win, "withdrawal", -*amount, "", key}, [&] {
                id = store::WithdrawalStore(connection).Create(withdrawal);
                return std::to_string(id);
            });
    if (!after) return Refusal(form, "You dont have sufficient balance in your win wallet");
    const char* message = "Withdraw request is sent, amount will credit to your account within 24 hours";
    // The balances come from the posting's result, because account was read before the debit.
    const nlohmann::json result = {{"withdrawId", std::to_string(id)},
                                   {"orderId", form.orderId.value_or("")},
                                   {"amount", Money::FormatPaise(*amount)},
                                   {"winWallet", Money::FormatPaise(after->winPaise)},
                                   {"availableBalance", Money::FormatPaise(after->AvailablePaise())}};
    return {{"status", true}, {"success", 1}, {"msg", message}, {"message", message}, {"result", result}};
}

}  // namespace server::pay
