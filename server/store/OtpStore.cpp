#include "server/store/OtpStore.h"

namespace server::store {

std::optional<OtpRecord> OtpStore::Find(const std::string& mobile) {
    auto query =
        connection_.Prepare("SELECT code_hash, sent_at, expires_at, tries, account_id FROM otps WHERE mobile = ?");
    query.Bind(1, std::string_view(mobile));
    if (!query.Step()) return std::nullopt;
    const auto accountId = query.IsNull(4) ? std::nullopt : std::optional<std::int64_t>(query.Int(4));
    return OtpRecord{query.Text(0), query.Int(1), query.Int(2), static_cast<int>(query.Int(3)), accountId};
}

void OtpStore::Replace(const std::string& mobile, const OtpRecord& record) {
    auto upsert = connection_.Prepare(
        "INSERT INTO otps (mobile, code_hash, sent_at, expires_at, tries, account_id) "
        "VALUES (?1, ?2, ?3, ?4, 0, (SELECT id FROM accounts WHERE mobile = ?1)) "
        "ON CONFLICT (mobile) DO UPDATE SET code_hash = excluded.code_hash, sent_at = excluded.sent_at, "
        "expires_at = excluded.expires_at, tries = 0, account_id = excluded.account_id");
    upsert.Bind(1, std::string_view(mobile)).Bind(2, std::string_view(record.codeHash)).Bind(3, record.sentAt);
    upsert.Bind(4, record.expiresAt).Run();
}

void OtpStore::CountTry(const std::string& mobile) {
    auto update = connection_.Prepare("UPDATE otps SET tries = tries + 1 WHERE mobile = ?");
    update.Bind(1, std::string_view(mobile)).Run();
}

void OtpStore::Remove(const std::string& mobile) {
    auto remove = connection_.Prepare("DELETE FROM otps WHERE mobile = ?");
    remove.Bind(1, std::string_view(mobile)).Run();
}

}  // namespace server::store
