#include "server/http/IdempotentOperation.h"

#include "server/store/IdempotencyStore.h"
#include "server/store/Transaction.h"

namespace server::http {

nlohmann::json IdempotentOperation::Run(store::Connection& connection, const Clock& clock, std::int64_t accountId,
                                        const net::HttpRequest& request, const std::string& scope,
                                        const std::optional<std::string>& orderId, const Work& work) {
    std::optional<std::string> key;
    if (const auto header = request.Header("idempotency-key"); header && !header->empty() && header->size() <= kMaxKeyLength) {
        key = std::string(*header);
    }
    const std::string orderScope = scope + ":order";
    store::Transaction transaction(connection);
    store::IdempotencyStore remembered(connection);
    if (key) {
        if (auto answer = remembered.Find(accountId, scope, *key)) return nlohmann::json::parse(*answer);
    }
    if (orderId) {
        if (auto answer = remembered.Find(accountId, orderScope, *orderId)) return nlohmann::json::parse(*answer);
    }
    const nlohmann::json answer = work(connection);
    const std::string text = answer.dump();
    if (key) remembered.Remember(accountId, scope, *key, text, clock.NowSeconds());
    if (orderId) remembered.Remember(accountId, orderScope, *orderId, text, clock.NowSeconds());
    transaction.Commit();
    return answer;
}

}  // namespace server::http
