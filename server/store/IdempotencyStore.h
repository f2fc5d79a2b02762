#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/store/Connection.h"

namespace server::store {

// Answers stored under an idempotency key or an order id, so that a repeated money request gets the
// first answer again instead of acting twice.
class IdempotencyStore {
public:
    explicit IdempotencyStore(Connection& connection) : connection_(connection) {}

    std::optional<std::string> Find(std::int64_t accountId, const std::string& scope, const std::string& key);
    void Remember(std::int64_t accountId, const std::string& scope, const std::string& key, const std::string& answer,
                  std::int64_t now);

private:
    Connection& connection_;
};

}  // namespace server::store
