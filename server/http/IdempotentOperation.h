#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/common/Clock.h"
#include "server/net/HttpRequest.h"
#include "server/store/Connection.h"
#include "server/store/GroupCommitter.h"

namespace server::http {

// Runs a money operation at most once per Idempotency-Key header and per order id of the same account:
// the check, the work and the stored answer share one durable write (a job of the group committer), so a
// retry or a concurrent duplicate gets the first answer and changes nothing.
class IdempotentOperation {
public:
    using Work = std::function<nlohmann::json(store::Connection&)>;

    static constexpr std::size_t kMaxKeyLength = 128;

    // The answer of the work, or of its first run. scope names the operation ("withdraw", "purchase").
    static nlohmann::json Run(store::GroupCommitter& committer, const Clock& clock, std::int64_t accountId,
                              const net::HttpRequest& request, const std::string& scope,
                              const std::optional<std::string>& orderId, const Work& work);
};

}  // namespace server::http
