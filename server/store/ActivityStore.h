#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/store/Connection.h"

namespace server::store {

// What players send that is not money: support reports, analytics events and claimed social rewards.
class ActivityStore {
public:
    explicit ActivityStore(Connection& connection) : connection_(connection) {}

    void AddReport(std::int64_t accountId, const std::optional<std::string>& title, const std::string& message,
                   std::int64_t now);
    void AddAnalyticsEvent(std::optional<std::int64_t> accountId, const std::string& event, std::int64_t now);
    // Records the reward as claimed, with the amount it pays; false when the account had claimed it already.
    [[nodiscard]] bool ClaimSocialReward(std::int64_t accountId, const std::string& platform, std::int64_t amountPaise,
                                         std::int64_t now);

private:
    Connection& connection_;
};

}  // namespace server::store
