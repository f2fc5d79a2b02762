/*
 * Shows a deposit order as a web page and settles it when the player answers. Show reads the order
 * from the address, records it as created if it is new, and sends a form signed with the server's
 * key. Confirm looks the order up again, checks the signature against the stored values, and lets
 * Settle change the state and credit the wallet in one transaction. Register must run first, since
 * it sets the base_ that address parsing and the form rely on.
 */
#include "server/pay/PaymentPage.h"

#include "server/auth/Secrets.h"
#include "server/common/Money.h"
#include "server/http/InputRules.h"
#include "server/store/AccountStore.h"
#include "server/store/Ledger.h"
#include "server/store/Transaction.h"

namespace server::pay {

namespace {

constexpr const char* kPayPrefix = "/Paytm/pay_by_paytm/";
constexpr const char* kConfirmPath = "/Paytm/confirm";

// Title and content go into the markup unescaped, so a caller must pass only text that is fit for
// HTML.
std::string Page(const std::string& title, const std::string& content) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
           "<title>" +
           title +
           "</title><style>body{font-family:sans-serif;margin:2em;text-align:center}"
           "button{font-size:1.2em;margin:.5em;padding:.5em 2em}</style></head><body><h1>" +
           title + "</h1>" + content + "</body></html>";
}

// Form fields of an application/x-www-form-urlencoded body.
std::optional<std::string> FormField(const std::string& body, const std::string& name) {
    // A form body has the same syntax as a query string, so it is put in the query of an empty
    // request to reuse that parser.
    net::HttpRequest form;
    form.query = body;
    return form.QueryParameter(name);
}

}  // namespace

void PaymentPage::Register(net::Router& router, const std::string& base) {
    base_ = base;
    router.AddPrefix("GET", base + kPayPrefix, [this](const net::HttpRequest& r) { return Show(r); });
    router.Add("POST", base + kConfirmPath, [this](const net::HttpRequest& r) { return Confirm(r); });
}

// Expects four parts after the prefix: order id, customer id, amount and the word false. For
// example A1/42/500/false gives order A1, customer 42 and amount 500, while a trailing slash adds
// an empty fifth part and is refused. The amount is still raw text here; Show parses it.
std::optional<PaymentPage::Order> PaymentPage::ParseAddress(const std::string& path) const {
    std::string rest = path.substr(base_.size() + std::string(kPayPrefix).size());
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const auto slash = rest.find('/', start);
        // At the last part slash is npos, and npos - start is still larger than what is left, so
        // substr stops at the end of the text.
        parts.push_back(rest.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (parts.size() != 4 || parts[3] != "false") return std::nullopt;
    // At most 18 digits keeps the later std::stoll within range: the largest such number is below
    // 9223372036854775807.
    if (!http::InputRules::IsIdentifier(parts[0], 64) || !http::InputRules::IsDigits(parts[1], 1, 18))
        return std::nullopt;
    return Order{parts[0], parts[1], parts[2]};
}

// Binds id, account and amount together: order A1 of account 42 over 50000 paise signs
// "pay:A1:42:50000". The status is left out, so the signature still matches after settlement, and
// it is the status check in Settle that stops a repeat.
std::string PaymentPage::Signature(const store::PaymentOrder& order) const {
    const std::string message =
        "pay:" + order.orderId + ":" + std::to_string(order.accountId) + ":" + std::to_string(order.amountPaise);
    return auth::Secrets::Hex(auth::Secrets::HmacSha256(services_.signingKey, message));
}

// The order id is put into the markup as it is, having passed IsIdentifier in ParseAddress. The
// button pressed supplies the action field, with the two values that Confirm accepts.
std::string PaymentPage::FormPage(const store::PaymentOrder& order) const {
    const std::string fields = "<input type=\"hidden\" name=\"orderId\" value=\"" + order.orderId +
                               "\">"
                               "<input type=\"hidden\" name=\"signature\" value=\"" +
                               Signature(order) + "\">";
    return Page(
        "Quilla Ludo payment",
        "<p>Order <b>" + order.orderId + "</b></p><p>Amount <b>Rs " + Money::FormatPaise(order.amountPaise) +
            "</b></p>"
            "<form method=\"post\" action=\"" +
            base_ + kConfirmPath + "\">" + fields +
            "<button name=\"action\" value=\"pay\">Pay</button><button name=\"action\" value=\"cancel\">Cancel</button>"
            "</form><p><small>Sandbox: no real money moves.</small></p>");
}

net::HttpResponse PaymentPage::ResultPage(int status, const std::string& title, const std::string& text) {
    return net::HttpResponse::Html(status,
                                   Page(title, "<p>" + text + "</p><p>Go back to the game to see your balance.</p>"));
}

net::HttpResponse PaymentPage::Show(const net::HttpRequest& request) {
    const auto order = ParseAddress(request.path);
    if (!order) return ResultPage(404, "Payment failed", "This payment address is not valid.");
    const auto amount = Money::ParsePaise(order->amount);
    if (!amount) return ResultPage(400, "Payment failed", "The amount is not valid.");
    // Both limits are inclusive and in paise: 5000 is accepted and 4999 is not.
    if (*amount < kMinimumDepositPaise) return ResultPage(400, "Payment failed", "Minimum amount to deposit is 50");
    if (*amount > kMaximumDepositPaise) return ResultPage(400, "Payment failed", "Maximum amount to deposit is 100000");
    auto connection = services_.pool.Acquire();
    // Looking for the order and creating it share this transaction. The early returns below come
    // before anything is written.
    store::Transaction transaction(*connection);
    const auto account = store::AccountStore(*connection).FindById(std::stoll(order->customerId));
    if (!account || account->blocked) return ResultPage(404, "Payment failed", "This account cannot receive deposits.");
    store::PaymentOrderStore orders(*connection);
    auto existing = orders.Find(order->orderId);
    // Opening the same address again finds the same order. An id that comes back with another
    // account or amount is refused, so a recorded order never changes its value here.
    if (existing && (existing->accountId != account->id || existing->amountPaise != *amount)) {
        return ResultPage(409, "Payment failed", "This order id is already used for another payment.");
    }
    if (existing && existing->status == "paid")
        return ResultPage(200, "Payment successful", "This order is already paid.");
    if (existing && existing->status == "cancelled")
        return ResultPage(200, "Payment cancelled", "This order was cancelled.");
    // An order still in the created state skips this and gets its form again, so reloading the
    // page does no harm to it.
    if (!existing) {
        existing = store::PaymentOrder{order->orderId, account->id, *amount, "created"};
        orders.Create(*existing, services_.clock.NowSeconds());
    }
    // The order has to be committed before the form goes out, because Confirm looks it up by id on
    // a later request.
    transaction.Commit();
    return net::HttpResponse::Html(200, FormPage(*existing));
}

net::HttpResponse PaymentPage::Confirm(const net::HttpRequest& request) {
    // Checked before parsing, so an oversized body is not searched for fields.
    if (request.body.size() > 4096) return ResultPage(413, "Payment failed", "The form is too large.");
    const auto orderId = FormField(request.body, "orderId");
    const auto signature = FormField(request.body, "signature");
    const auto action = FormField(request.body, "action");
    if (!orderId || !signature || !action || (*action != "pay" && *action != "cancel")) {
        return ResultPage(400, "Payment failed", "The payment form is incomplete.");
    }
    auto connection = services_.pool.Acquire();
    store::Transaction transaction(*connection);
    const auto order = store::PaymentOrderStore(*connection).Find(*orderId);
    // The expected signature is computed from the stored order, not from the form. An unknown
    // order and a wrong signature get the same answer, and the comparison takes constant time so
    // that its duration does not tell how much of the signature matched.
    if (!order || !auth::Secrets::EqualInConstantTime(*signature, Signature(*order))) {
        return ResultPage(403, "Payment failed", "This payment could not be verified; nothing was charged.");
    }
    // The answer is built first but returned only after the commit, so the player is not told of a
    // payment that failed to be saved.
    auto answer = Settle(*connection, *order, *action == "pay");
    transaction.Commit();
    return answer;
}

// Needs the caller's open transaction: the new state and the credit must be committed together, or
// an order could be marked paid without the money, or the reverse.
net::HttpResponse PaymentPage::Settle(store::Connection& connection, const store::PaymentOrder& order, bool pay) {
    if (order.status == "paid") return ResultPage(200, "Payment successful", "This order is already paid.");
    if (order.status == "cancelled") return ResultPage(200, "Payment cancelled", "This order was cancelled.");
    // The order was read in this write transaction, so a second confirmation cannot have settled it since;
    // should one have, it is not paid twice.
    if (!store::PaymentOrderStore(connection)
             .Complete(order.orderId, pay ? "paid" : "cancelled", services_.clock.NowSeconds())) {
        return ResultPage(200, "Payment settled", "This order was already settled.");
    }
    // A cancelled order has its state recorded above and ends here, before the ledger is touched.
    if (!pay) return ResultPage(200, "Payment cancelled", "Nothing was charged.");
    store::Ledger(connection)
        .Credit(store::LedgerEntry{order.accountId, store::Wallet::Main, "deposit", order.amountPaise, order.orderId,
                                   order.orderId});
    return ResultPage(200, "Payment successful",
                      "Rs " + Money::FormatPaise(order.amountPaise) + " was added to your main wallet.");
}

}  // namespace server::pay
