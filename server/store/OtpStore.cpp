/*
 * Keeps one otps row per mobile number, holding both the pending code and the day's counters. A
 * new code overwrites the whole row, a wrong try adds to its counters, and using the code blanks
 * the code's own columns. Expiry and limits are not checked here: the caller judges the record
 * from Find and passes the day's counts to Replace.
 */
#include "server/store/OtpStore.h"

namespace server::store {

std::optional<OtpRecord> OtpStore::Find(const std::string& mobile) {
    auto query = connection_.Prepare(
        "SELECT code_hash, sent_at, expires_at, tries, account_id, day_started_at, sent_today, wrong_today "
        "FROM otps WHERE mobile = ?");
    query.Bind(1, std::string_view(mobile));
    if (!query.Step()) return std::nullopt;
    OtpRecord record;
    record.codeHash = query.Text(0);
    record.sentAt = query.Int(1);
    record.expiresAt = query.Int(2);
    record.tries = static_cast<int>(query.Int(3));
    // Int would give 0 for a null, so the optional stays empty instead of naming account 0.
    if (!query.IsNull(4)) record.accountId = query.Int(4);
    record.dayStartedAt = query.Int(5);
    record.sentToday = static_cast<int>(query.Int(6));
    record.wrongToday = static_cast<int>(query.Int(7));
    return record;
}

void OtpStore::Replace(const std::string& mobile, const OtpRecord& record) {
    // record.tries is not read, as a new code starts at 0 on both paths. If ?8 is null and no
    // account has the number, account_id becomes null, even over an earlier value.
    auto upsert = connection_.Prepare(
        "INSERT INTO otps (mobile, code_hash, sent_at, expires_at, tries, account_id, day_started_at, sent_today, "
        "wrong_today) VALUES (?1, ?2, ?3, ?4, 0, COALESCE(?8, (SELECT id FROM accounts WHERE mobile = ?1)), ?5, ?6, "
        "?7) "
        "ON CONFLICT (mobile) DO UPDATE SET code_hash = excluded.code_hash, sent_at = excluded.sent_at, "
        "expires_at = excluded.expires_at, tries = 0, account_id = excluded.account_id, "
        "day_started_at = excluded.day_started_at, sent_today = excluded.sent_today, "
        "wrong_today = excluded.wrong_today");
    upsert.Bind(1, std::string_view(mobile)).Bind(2, std::string_view(record.codeHash)).Bind(3, record.sentAt);
    upsert.Bind(4, record.expiresAt).Bind(5, record.dayStartedAt);
    upsert.Bind(6, static_cast<std::int64_t>(record.sentToday)).Bind(7, static_cast<std::int64_t>(record.wrongToday));
    if (record.accountId) {
        upsert.Bind(8, *record.accountId);
    } else {
        upsert.BindNull(8);
    }
    upsert.Run();
}

void OtpStore::CountWrongTry(const std::string& mobile) {
    auto update =
        connection_.Prepare("UPDATE otps SET tries = tries + 1, wrong_today = wrong_today + 1 WHERE mobile = ?");
    update.Bind(1, std::string_view(mobile)).Run();
}

void OtpStore::Consume(const std::string& mobile) {
    // The row is blanked, not deleted, because deleting it would lose the day's counts.
    auto update =
        connection_.Prepare("UPDATE otps SET code_hash = '', sent_at = 0, expires_at = 0, tries = 0 WHERE mobile = ?");
    update.Bind(1, std::string_view(mobile)).Run();
}

}  // namespace server::store
