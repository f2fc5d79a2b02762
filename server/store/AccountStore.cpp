/*
 * Reads and writes the accounts table through prepared statements on one borrowed connection.
 * Lookups that return a whole account share one column list and one row reader, and give an empty
 * optional when no row matches. The methods begin and commit nothing themselves, so a caller that
 * needs several of them to succeed or fail together must hold the transaction. Most updates do not
 * report whether the id matched a row.
 */
#include "server/store/AccountStore.h"

namespace server::store {

namespace {

// The order here is a contract with ReadAccount, which takes the 19 columns by position, 0 to 18.
const std::string kColumns =
    "id, user_name, email, mobile, password_hash, temporary_password_hash, temporary_password_expires_at, login_type, "
    "social_id, referral_code, country, device_id, mobile_verified, blocked, main_paise, win_paise, bonus_paise, "
    "confirmed_at IS NOT NULL, created_at";

// A column added in the middle of kColumns shifts every later index: one placed after mobile would
// be read as the password hash. Add new columns at the end, or renumber everything that follows.
Account ReadAccount(const Query& query) {
    Account account;
    account.id = query.Int(0);
    account.userName = query.Text(1);
    account.email = query.OptionalText(2);
    account.mobile = query.Text(3);
    account.passwordHash = query.OptionalText(4);
    account.temporaryPasswordDigest = query.OptionalText(5);
    // Clearing a temporary password sets the digest and the expiry to NULL together, so this value
    // has meaning only while the digest is present.
    account.temporaryPasswordExpiresAt = query.Int(6);
    account.loginType = query.Text(7);
    account.socialId = query.OptionalText(8);
    account.referralCode = query.Text(9);
    account.country = query.Text(10);
    account.deviceId = query.Text(11);
    account.mobileVerified = query.Int(12) != 0;
    account.blocked = query.Int(13) != 0;
    account.mainPaise = query.Int(14);
    account.winPaise = query.Int(15);
    account.bonusPaise = query.Int(16);
    // The column is the expression confirmed_at IS NOT NULL, so the account carries only whether
    // it was confirmed, not when.
    account.confirmed = query.Int(17) != 0;
    account.createdAt = query.Int(18);
    return account;
}

}  // namespace

// The condition is pasted into the SQL text, so it must be a fixed fragment with exactly one
// placeholder, as the callers here pass. Anything that comes from a request belongs in value,
// which is bound. Only the first matching row is read.
std::optional<Account> AccountStore::FindOne(const std::string& where, const std::string& value) {
    auto query = connection_.Prepare("SELECT " + kColumns + " FROM accounts WHERE " + where);
    query.Bind(1, std::string_view(value));
    if (!query.Step()) return std::nullopt;
    return ReadAccount(query);
}

std::optional<Account> AccountStore::FindById(std::int64_t id) {
    auto query = connection_.Prepare("SELECT " + kColumns + " FROM accounts WHERE id = ?");
    query.Bind(1, id);
    if (!query.Step()) return std::nullopt;
    return ReadAccount(query);
}

std::optional<Account> AccountStore::FindByMobile(const std::string& mobile) { return FindOne("mobile = ?", mobile); }

// NOCASE in SQLite folds ASCII letters only: "ANA" matches "ana", but "É" does not match "é".
std::optional<Account> AccountStore::FindByEmail(const std::string& email) {
    return FindOne("email = ? COLLATE NOCASE", email);
}

// The id is matched together with its login type, since the same id under facebook and google
// means two different people. The two bound values are why this does not go through FindOne.
std::optional<Account> AccountStore::FindBySocialId(const std::string& loginType, const std::string& socialId) {
    auto query = connection_.Prepare("SELECT " + kColumns + " FROM accounts WHERE login_type = ? AND social_id = ?");
    query.Bind(1, std::string_view(loginType)).Bind(2, std::string_view(socialId));
    if (!query.Step()) return std::nullopt;
    return ReadAccount(query);
}

// Case is ignored, so a player who types ab12 finds the owner of AB12.
std::optional<Account> AccountStore::FindByReferralCode(const std::string& code) {
    return FindOne("referral_code = ? COLLATE NOCASE", code);
}

// Columns not named in the insert, such as the three balances, blocked, mobile_verified and
// confirmed_at, are left to the table's defaults. The bind numbers follow the column list, so a
// new column means renumbering the binds after it.
std::int64_t AccountStore::Create(const NewAccount& account) {
    auto insert = connection_.Prepare(
        "INSERT INTO accounts (user_name, email, mobile, password_hash, login_type, social_id, referral_code, "
        "referred_by, "
        "country, device_id, device_name, device_os, device_ram, device_model, device_processor, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, std::string_view(account.userName)).Bind(2, account.email).Bind(3, std::string_view(account.mobile));
    insert.Bind(4, account.passwordHash).Bind(5, std::string_view(account.loginType)).Bind(6, account.socialId);
    insert.Bind(7, std::string_view(account.referralCode));
    // An account that nobody referred stores NULL rather than an id such as 0.
    if (account.referredBy) {
        insert.Bind(8, *account.referredBy);
    } else {
        insert.BindNull(8);
    }
    insert.Bind(9, std::string_view(account.country)).Bind(10, std::string_view(account.device.deviceId));
    insert.Bind(11, std::string_view(account.device.deviceName)).Bind(12, std::string_view(account.device.deviceOs));
    insert.Bind(13, std::string_view(account.device.deviceRam)).Bind(14, std::string_view(account.device.deviceModel));
    insert.Bind(15, std::string_view(account.device.deviceProcessor)).Bind(16, account.createdAt);
    insert.Run();
    // Must be read before any other insert on this connection, which would replace the id.
    return connection_.LastInsertId();
}

void AccountStore::SetMobileVerified(std::int64_t id, bool verified) {
    auto update = connection_.Prepare("UPDATE accounts SET mobile_verified = ? WHERE id = ?");
    update.Bind(1, verified ? 1 : 0).Bind(2, id).Run();
}

// COALESCE keeps the first confirmation: confirmed at 1000 and again at 2000, the row still says
// 1000. The verified flag is set each time, which matters after ChangeMobile has cleared it.
void AccountStore::Confirm(std::int64_t id, std::int64_t now) {
    auto update = connection_.Prepare(
        "UPDATE accounts SET mobile_verified = 1, confirmed_at = COALESCE(confirmed_at, ?) WHERE id = ?");
    update.Bind(1, now).Bind(2, id).Run();
}

// All six fields are replaced together, so an empty one overwrites what was stored.
void AccountStore::SetDevice(std::int64_t id, const DeviceDetails& device) {
    auto update = connection_.Prepare(
        "UPDATE accounts SET device_id = ?, device_name = ?, device_os = ?, device_ram = ?, device_model = ?, "
        "device_processor = ? WHERE id = ?");
    update.Bind(1, std::string_view(device.deviceId)).Bind(2, std::string_view(device.deviceName));
    update.Bind(3, std::string_view(device.deviceOs)).Bind(4, std::string_view(device.deviceRam));
    update.Bind(5, std::string_view(device.deviceModel))
        .Bind(6, std::string_view(device.deviceProcessor))
        .Bind(7, id)
        .Run();
}

// One statement changes both passwords, so no reader can see the new hash beside the old temporary
// password.
void AccountStore::SetPasswordHash(std::int64_t id, const std::string& hash) {
    auto update = connection_.Prepare(
        "UPDATE accounts SET password_hash = ?, temporary_password_hash = NULL, temporary_password_expires_at = NULL "
        "WHERE id = ?");
    update.Bind(1, std::string_view(hash)).Bind(2, id).Run();
}

// With keepIfExpiringAfter at 1000, a password expiring at 1001 is kept and the result is false,
// while one expiring at 1000 is replaced. An id without a row gives false as well.
bool AccountStore::SetTemporaryPasswordUnlessRecent(std::int64_t id, const std::string& digest, std::int64_t expiresAt,
                                                    std::int64_t keepIfExpiringAfter) {
    auto update = connection_.Prepare(
        "UPDATE accounts SET temporary_password_hash = ?, temporary_password_expires_at = ? WHERE id = ? AND "
        "(temporary_password_hash IS NULL OR temporary_password_expires_at <= ?)");
    update.Bind(1, std::string_view(digest)).Bind(2, expiresAt).Bind(3, id).Bind(4, keepIfExpiringAfter).Run();
    return connection_.Changes() > 0;
}

void AccountStore::ClearTemporaryPassword(std::int64_t id) {
    auto update = connection_.Prepare(
        "UPDATE accounts SET temporary_password_hash = NULL, temporary_password_expires_at = NULL WHERE id = ?");
    update.Bind(1, id).Run();
}

// Every field is overwritten, so a caller that changes one must pass the current values of the
// others.
void AccountStore::UpdateProfile(std::int64_t id, const std::string& userName, const std::optional<std::string>& email,
                                 const std::string& country) {
    auto update = connection_.Prepare("UPDATE accounts SET user_name = ?, email = ?, country = ? WHERE id = ?");
    update.Bind(1, std::string_view(userName)).Bind(2, email).Bind(3, std::string_view(country)).Bind(4, id).Run();
}

// confirmed_at is left alone: a confirmed account with a new number is still an account, and
// RetireRegistration will not touch it.
void AccountStore::ChangeMobile(std::int64_t id, const std::string& mobile) {
    auto update = connection_.Prepare("UPDATE accounts SET mobile = ?, mobile_verified = 0 WHERE id = ?");
    update.Bind(1, std::string_view(mobile)).Bind(2, id).Run();
}

// The reason is written on unblocking too and replaces the earlier one.
void AccountStore::SetBlocked(std::int64_t id, bool blocked, const std::string& reason) {
    auto update = connection_.Prepare("UPDATE accounts SET blocked = ?, blocked_reason = ? WHERE id = ?");
    update.Bind(1, blocked ? 1 : 0).Bind(2, std::string_view(reason)).Bind(3, id).Run();
}

// The placeholder number contains the id, so row 42 gets 'retired:42' and no two retired rows
// share a number. The confirmed_at test sits in the update itself, so a confirmation that lands
// first wins.
void AccountStore::RetireRegistration(std::int64_t id) {
    auto retire = connection_.Prepare(
        "UPDATE accounts SET mobile = 'retired:' || id, email = NULL, social_id = NULL, password_hash = NULL, "
        "temporary_password_hash = NULL, temporary_password_expires_at = NULL, device_id = '' "
        "WHERE id = ? AND confirmed_at IS NULL");
    retire.Bind(1, id).Run();
    // No change means the account is confirmed or does not exist. Going on would delete the
    // sessions of a confirmed account and log its player out.
    if (connection_.Changes() == 0) return;
    connection_.Prepare("DELETE FROM sessions WHERE account_id = ?").Bind(1, id).Run();
}

// Only device_id is emptied; the other device columns keep their values.
void AccountStore::DropSignUpCredentials(std::int64_t id) {
    connection_.Prepare("UPDATE accounts SET password_hash = NULL, device_id = '' WHERE id = ?").Bind(1, id).Run();
}

// An unknown id gives an empty string, which a caller cannot tell from stored progress that is
// empty.
std::string AccountStore::PlayerProgress(std::int64_t id) {
    auto query = connection_.Prepare("SELECT player_progress FROM accounts WHERE id = ?");
    query.Bind(1, id);
    return query.Step() ? query.Text(0) : std::string();
}

void AccountStore::SetPlayerProgress(std::int64_t id, const std::string& progress) {
    auto update = connection_.Prepare("UPDATE accounts SET player_progress = ? WHERE id = ?");
    update.Bind(1, std::string_view(progress)).Bind(2, id).Run();
}

// Ranks by the sum of the three wallets, so 100 main, 50 win and 0 bonus count as 150. Equal sums
// are ordered by id, which keeps the list stable between calls.
std::vector<LeaderboardRow> AccountStore::TopByAvailableBalance(int limit) {
    auto query = connection_.Prepare(
        "SELECT id, user_name, main_paise + win_paise + bonus_paise AS available FROM accounts "
        "WHERE blocked = 0 AND mobile_verified = 1 ORDER BY available DESC, id ASC LIMIT ?");
    query.Bind(1, static_cast<std::int64_t>(limit));
    std::vector<LeaderboardRow> rows;
    while (query.Step()) rows.push_back(LeaderboardRow{query.Int(0), query.Text(1), query.Int(2)});
    return rows;
}

// Unlike the leaderboard, this filters nothing: blocked, unverified and retired rows are included.
std::vector<Account> AccountStore::List(int limit) {
    auto query = connection_.Prepare("SELECT " + kColumns + " FROM accounts ORDER BY id LIMIT ?");
    query.Bind(1, static_cast<std::int64_t>(limit));
    std::vector<Account> accounts;
    while (query.Step()) accounts.push_back(ReadAccount(query));
    return accounts;
}

}  // namespace server::store
