#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store/Connection.h"

namespace server::store {

struct DeviceDetails {
    std::string deviceId;
    std::string deviceName;
    std::string deviceOs;
    std::string deviceRam;
    std::string deviceModel;
    std::string deviceProcessor;
};

struct Account {
    std::int64_t id = 0;
    std::string userName;
    std::optional<std::string> email;
    std::string mobile;
    std::optional<std::string> passwordHash;
    std::optional<std::string> temporaryPasswordDigest;  // see auth::TemporaryPasswords
    std::int64_t temporaryPasswordExpiresAt = 0;
    std::string loginType;  // custom, facebook, google
    std::optional<std::string> socialId;
    std::string referralCode;
    std::string country;
    std::string deviceId;
    bool mobileVerified = false;
    // The OTP that confirmed the registration's number has come: an account, no longer a registration.
    bool confirmed = false;
    bool blocked = false;
    std::int64_t mainPaise = 0;
    std::int64_t winPaise = 0;
    std::int64_t bonusPaise = 0;
    std::int64_t createdAt = 0;
};

struct NewAccount {
    std::string userName;
    std::optional<std::string> email;
    std::string mobile;
    std::optional<std::string> passwordHash;
    std::string loginType;
    std::optional<std::string> socialId;
    std::string referralCode;
    std::optional<std::int64_t> referredBy;
    std::string country;
    DeviceDetails device;
    std::int64_t createdAt = 0;
};

struct LeaderboardRow {
    std::int64_t userId = 0;
    std::string userName;
    std::int64_t availablePaise = 0;
};

// Accounts and their profile fields. Balances are read here but changed only through the Ledger.
class AccountStore {
public:
    explicit AccountStore(Connection& connection) : connection_(connection) {}

    std::optional<Account> FindById(std::int64_t id);
    std::optional<Account> FindByMobile(const std::string& mobile);
    std::optional<Account> FindByEmail(const std::string& email);
    std::optional<Account> FindBySocialId(const std::string& loginType, const std::string& socialId);
    std::optional<Account> FindByReferralCode(const std::string& code);

    std::int64_t Create(const NewAccount& account);
    void SetMobileVerified(std::int64_t id, bool verified);
    // The registration's number is confirmed: it becomes an account with a verified number.
    void Confirm(std::int64_t id, std::int64_t now);
    void SetDevice(std::int64_t id, const DeviceDetails& device);
    // The new password; a temporary one is used up by it.
    void SetPasswordHash(std::int64_t id, const std::string& hash);
    // Stores a new temporary password unless the account holds one expiring after `keepIfExpiringAfter` (one
    // sent too recently); false then. One statement, so that of two requests at once only one sends a password.
    [[nodiscard]] bool SetTemporaryPasswordUnlessRecent(std::int64_t id, const std::string& digest,
                                                        std::int64_t expiresAt, std::int64_t keepIfExpiringAfter);
    void ClearTemporaryPassword(std::int64_t id);
    void UpdateProfile(std::int64_t id, const std::string& userName, const std::optional<std::string>& email,
                       const std::string& country);
    // A new number starts unverified: the player proves it with an OTP before logging in again.
    void ChangeMobile(std::int64_t id, const std::string& mobile);
    void SetBlocked(std::int64_t id, bool blocked, const std::string& reason);
    // Takes from a registration that was never confirmed its number, e-mail, social id and credentials, and
    // ends its tokens, so that a newer registration can have them. The row stays, so that an id is never
    // given twice. Nothing happens to a confirmed account.
    void RetireRegistration(std::int64_t id);
    // The password typed at sign-up stops working and the device it was made on is forgotten (a temporary
    // password, if any, stays).
    void DropSignUpCredentials(std::int64_t id);

    std::string PlayerProgress(std::int64_t id);
    void SetPlayerProgress(std::int64_t id, const std::string& progress);

    std::vector<LeaderboardRow> TopByAvailableBalance(int limit);
    std::vector<Account> List(int limit);

private:
    std::optional<Account> FindOne(const std::string& where, const std::string& value);

    Connection& connection_;
};

}  // namespace server::store
