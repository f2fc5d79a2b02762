/*
 * Appends support reports, analytics events and social reward claims to their tables, one insert
 * per call on a borrowed connection.
 */
#include "server/store/ActivityStore.h"

namespace server::store {

void ActivityStore::AddReport(std::int64_t accountId, const std::optional<std::string>& title,
                              const std::string& message, std::int64_t now) {
    auto insert =
        connection_.Prepare("INSERT INTO support_reports (account_id, title, message, created_at) VALUES (?, ?, ?, ?)");
    insert.Bind(1, accountId).Bind(2, title).Bind(3, std::string_view(message)).Bind(4, now).Run();
}

void ActivityStore::AddAnalyticsEvent(std::optional<std::int64_t> accountId, const std::string& event,
                                      std::int64_t now) {
    auto insert = connection_.Prepare("INSERT INTO analytics_events (account_id, event, received_at) VALUES (?, ?, ?)");
    // An event without an account is still stored, with NULL in place of the id.
    if (accountId) {
        insert.Bind(1, *accountId);
    } else {
        insert.BindNull(1);
    }
    insert.Bind(2, std::string_view(event)).Bind(3, now).Run();
}

// The table's uniqueness rule decides: a repeated claim conflicts, inserts nothing and leaves
// Changes at 0. Of two claims at once, only one gets true. Nothing is paid here, so the caller
// should credit the amount only on true.
bool ActivityStore::ClaimSocialReward(std::int64_t accountId, const std::string& platform, std::int64_t amountPaise,
                                      std::int64_t now) {
    auto insert = connection_.Prepare(
        "INSERT INTO social_rewards (account_id, platform, amount_paise, created_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT DO NOTHING");
    insert.Bind(1, accountId).Bind(2, std::string_view(platform)).Bind(3, amountPaise).Bind(4, now).Run();
    return connection_.Changes() > 0;
}

}  // namespace server::store
