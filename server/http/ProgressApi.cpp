/*
 * Two POST routes store and return a player's progress as JSON text. Both handlers read the body
 * and check its error once, then take a pooled connection and establish the caller on it. Update
 * writes only to the account that authorisation yields, while Get may go on to read a different
 * one.
 */
#include "server/http/ProgressApi.h"

#include "server/http/Answers.h"
#include "server/http/InputRules.h"
#include "server/http/RequestBody.h"
#include "server/store/AccountStore.h"

namespace server::http {

void ProgressApi::Register(net::Router& router, const std::string& base) {
    router.Add("POST", base + "/updateplayerProgress", [this](const net::HttpRequest& r) { return Update(r); });
    router.Add("POST", base + "/getplayerProgress", [this](const net::HttpRequest& r) { return Get(r); });
}

net::HttpResponse ProgressApi::Update(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string userId = body.Text("userId", 20);
    const std::string progress = body.Text("playerProgress", kMaxProgress);
    if (auto error = body.Error()) return *error;
    // With exceptions off, broken text parses to a discarded value, for which is_object() is
    // false. One test thus refuses both broken JSON and valid JSON such as [1].
    const auto parsed = nlohmann::json::parse(progress, nullptr, false);
    if (!parsed.is_object())
        return net::HttpResponse::JsonError(400, "The member \"playerProgress\" must hold a JSON object");
    auto connection = services_.pool.Acquire();
    auto caller = authenticator_.Authorise(*connection, request, userId);
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) return *refusal;
    store::AccountStore(*connection).SetPlayerProgress(std::get<store::Account>(caller).id, progress);
    return Answers::Ok({{"status", true}, {"success", 1}, {"message", "Progress updated"}});
}

net::HttpResponse ProgressApi::Get(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string userId = body.Text("userId", 20);
    if (auto error = body.Error()) return *error;
    auto connection = services_.pool.Acquire();
    // The userId of the body is not passed here, since it names whose progress is wanted and not
    // who is asking.
    auto caller = authenticator_.Authorise(*connection, request, "");
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) return *refusal;
    const std::int64_t ownId = std::get<store::Account>(caller).id;
    // At most 18 digits keep std::stoll in range: 999999999999999999 fits a 64-bit integer, while
    // some 19-digit numbers would make it throw. An empty userId skips the check and means the
    // caller's own record.
    if (!userId.empty() && !InputRules::IsDigits(userId, 1, 18)) return Answers::Refused("Data not found");
    const std::int64_t wanted = userId.empty() ? ownId : std::stoll(userId);
    store::AccountStore accounts(*connection);
    if (!accounts.FindById(wanted)) return Answers::Refused("Data not found");
    const nlohmann::json result = {{"userId", std::to_string(wanted)},
                                   {"playerProgress", accounts.PlayerProgress(wanted)}};
    return Answers::Ok({{"status", true}, {"success", 1}, {"message", "Success"}, {"result", result}});
}

}  // namespace server::http
