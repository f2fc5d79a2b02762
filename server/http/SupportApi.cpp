/*
 * Players send feedback and analytics events and page through their transactions here. Each
 * handler checks its input before it takes a pooled connection. Reports and history need an
 * authorised caller and use that account's id, while an analytics event is also accepted from a
 * caller who cannot be identified.
 */
#include "server/http/SupportApi.h"

#include <ctime>

#include "server/common/Money.h"
#include "server/http/Answers.h"
#include "server/http/InputRules.h"
#include "server/http/RequestBody.h"
#include "server/store/ActivityStore.h"
#include "server/store/TransactionHistory.h"

namespace server::http {

void SupportApi::Register(net::Router& router, const std::string& base) {
    router.Add("POST", base + "/support", [this](const net::HttpRequest& r) { return Report(r); });
    router.Add("POST", base + "/analytics", [this](const net::HttpRequest& r) { return Analytics(r); });
    router.Add("POST", base + "/getTransactionList", [this](const net::HttpRequest& r) { return TransactionList(r); });
}

net::HttpResponse SupportApi::Report(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string userId = body.Text("userId", 20);
    // A missing or null title stays distinct from an empty one when the report is stored. A title
    // of the wrong type or over the default 255 bytes still fails the request.
    const auto title = body.NullableText("title");
    const std::string message = body.Text("message", kMaxReport);
    if (auto error = body.Error()) return *error;
    // No character outside this set means the text is empty or blank, so both "" and " \n" are
    // refused.
    if (message.find_first_not_of(" \t\r\n") == std::string::npos)
        return Answers::Refused("Please write your queries or ideas.");
    auto connection = services_.pool.Acquire();
    auto caller = authenticator_.Authorise(*connection, request, userId);
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) return *refusal;
    store::ActivityStore(*connection)
        .AddReport(std::get<store::Account>(caller).id, title, message, services_.clock.NowSeconds());
    return Answers::Ok({{"status", true}, {"success", 2}, {"message", "Thank you for submiting your feedback."}});
}

net::HttpResponse SupportApi::Analytics(const net::HttpRequest& request) {
    // The raw size is tested before parsing, so an oversized event costs no JSON work. A body of
    // exactly 16384 bytes still passes.
    if (request.body.size() > kMaxAnalyticsEvent)
        return net::HttpResponse::JsonError(413, "The analytics event is too large");
    RequestBody body(request);
    if (auto error = body.Error()) return *error;
    auto connection = services_.pool.Acquire();
    // Identify gives an empty result instead of a refusal, and the event is then stored without an
    // account id.
    const auto caller = authenticator_.Identify(*connection, request);
    const std::optional<std::int64_t> accountId = caller ? std::optional<std::int64_t>(caller->id) : std::nullopt;
    // The event is stored as re-serialised JSON, so the spacing of the request is lost.
    store::ActivityStore(*connection).AddAnalyticsEvent(accountId, body.Json().dump(), services_.clock.NowSeconds());
    return Answers::Ok({{"status", true}});
}

// The result follows the time zone of the server process: in UTC, 86400 gives "1970-01-02
// 00:00:00". localtime_r fills the local struct, where localtime would use a static one that
// concurrent requests could overwrite.
std::string SupportApi::LocalTime(std::int64_t seconds) const {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

net::HttpResponse SupportApi::TransactionList(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string customerId = body.Text("customerId", 20);
    // Checked for type and length only; it does not filter the list.
    body.OptionalText("transactionId", 64);
    const std::string pageNo = body.Text("pageNo", 9);
    if (auto error = body.Error()) return *error;
    // Nine digits at most keep std::stoi below in range, as 999999999 fits a 32-bit int. Zero
    // passes this check and reaches Page as it is.
    if (!InputRules::IsDigits(pageNo, 1, 9))
        return net::HttpResponse::JsonError(400, "The member \"pageNo\" must be a page number");
    auto connection = services_.pool.Acquire();
    auto caller = authenticator_.Authorise(*connection, request, customerId);
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) return *refusal;
    const auto rows = store::TransactionHistory(*connection)
                          .Page(std::get<store::Account>(caller).id, std::stoi(pageNo), kHistoryPageSize);
    // Starting from an explicit array makes a page without rows come out as [] and not as null.
    nlohmann::json result = nlohmann::json::array();
    for (const auto& row : rows) {
        result.push_back({{"transactionDate", LocalTime(row.createdAt)},
                          {"transactionAmount", Money::FormatPaise(row.amountPaise)},
                          {"transactionStatus", row.status},
                          {"transactionId", std::to_string(row.entryId)},
                          {"transactionType", row.kind},
                          {"wallet", row.wallet},
                          {"reference", row.reference}});
    }
    return Answers::Ok({{"status", true}, {"success", 1}, {"message", "Success"}, {"result", result}});
}

}  // namespace server::http
