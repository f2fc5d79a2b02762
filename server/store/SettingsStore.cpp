/*
 * Reads and writes settings as text under a key, and appends rows to the audit log. Set leaves no
 * audit row of its own, so a caller that wants a trail calls Audit too, in the same transaction if
 * both must stand or fall together.
 */
#include "server/store/SettingsStore.h"

namespace server::store {

std::string SettingsStore::Get(const std::string& key, const std::string& fallback) {
    auto query = connection_.Prepare("SELECT value FROM settings WHERE key = ?");
    query.Bind(1, std::string_view(key));
    // The fallback stands in for a missing row; a stored value, even an empty one, is returned as
    // it is.
    return query.Step() ? query.Text(0) : fallback;
}

void SettingsStore::Set(const std::string& key, const std::string& value) {
    auto upsert = connection_.Prepare(
        "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    upsert.Bind(1, std::string_view(key)).Bind(2, std::string_view(value)).Run();
}

void SettingsStore::Audit(std::int64_t at, const std::string& actor, const std::string& action,
                          const std::string& target, const std::string& detail) {
    auto insert =
        connection_.Prepare("INSERT INTO audit_log (at, actor, action, target, detail) VALUES (?, ?, ?, ?, ?)");
    insert.Bind(1, at)
        .Bind(2, std::string_view(actor))
        .Bind(3, std::string_view(action))
        .Bind(4, std::string_view(target));
    insert.Bind(5, std::string_view(detail)).Run();
}

}  // namespace server::store
