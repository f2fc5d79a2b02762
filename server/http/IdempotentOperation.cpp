/*
 * Runs a piece of work once and replays its stored answer to repeats, found by the client's key or
 * by the order id.
 */
#include "server/http/IdempotentOperation.h"

#include "server/store/IdempotencyStore.h"

namespace server::http {

nlohmann::json IdempotentOperation::Run(store::GroupCommitter& committer, const Clock& clock, std::int64_t accountId,
                                        const net::HttpRequest& request, const std::string& scope,
                                        const std::optional<std::string>& orderId, const Work& work) {
    // An absent, empty or overlong header counts as no key rather than as an error; the order id,
    // if there is one, is then the only guard against repeats.
    std::optional<std::string> key;
    if (const auto header = request.Header("idempotency-key");
        header && !header->empty() && header->size() <= kMaxKeyLength) {
        key = std::string(*header);
    }
    // Keeps order ids apart from header keys in the same store: "withdraw" holds the keys and
    // "withdraw:order" the order ids, so equal texts do not collide.
    const std::string orderScope = scope + ":order";
    nlohmann::json answer;
    // The job fills answer by reference, so this relies on Run returning only when the job is
    // done.
    committer.Run([&](store::Connection& connection) {
        store::IdempotencyStore remembered(connection);
        if (auto first = key ? remembered.Find(accountId, scope, *key) : std::nullopt) {
            answer = nlohmann::json::parse(*first);
            return;
        }
        if (auto first = orderId ? remembered.Find(accountId, orderScope, *orderId) : std::nullopt) {
            answer = nlohmann::json::parse(*first);
            return;
        }
        // Whatever the work returns is remembered, a refusal included, so a repeat with the same
        // key gets that refusal again.
        answer = work(connection);
        const std::string text = answer.dump();
        if (key) remembered.Remember(accountId, scope, *key, text, clock.NowSeconds());
        if (orderId) remembered.Remember(accountId, orderScope, *orderId, text, clock.NowSeconds());
    });
    return answer;
}

}  // namespace server::http
