#include "server/auth/OtpService.h"

#include "server/auth/Secrets.h"
#include "server/store/OtpStore.h"

namespace server::auth {

std::string OtpService::CodeHash(const std::string& mobile, const std::string& code) const {
    return Secrets::Hex(Secrets::HmacSha256(key_, "otp:" + mobile + ":" + code));
}

bool OtpService::MaySend(store::Connection& connection, const std::string& mobile) const {
    const auto record = store::OtpStore(connection).Find(mobile);
    return !record || clock_.NowSeconds() - record->sentAt >= kResendIntervalSeconds;
}

std::optional<std::string> OtpService::Issue(store::Connection& connection, const std::string& mobile,
                                             OtpPacing pacing) const {
    if (pacing == OtpPacing::Resend && !MaySend(connection, mobile)) return std::nullopt;
    const std::string code = Secrets::RandomDigits(6);
    const std::int64_t now = clock_.NowSeconds();
    store::OtpStore(connection)
        .Replace(mobile, store::OtpRecord{CodeHash(mobile, code), now, now + kLifetimeSeconds, 0, std::nullopt});
    return code;
}

OtpCheck OtpService::Verify(store::Connection& connection, std::int64_t accountId, const std::string& mobile,
                            const std::string& code) const {
    store::OtpStore otps(connection);
    const auto record = otps.Find(mobile);
    if (!record || record->accountId != accountId) return OtpCheck::NoneSent;
    if (record->tries >= kMaxTries) return OtpCheck::TooManyTries;
    if (clock_.NowSeconds() >= record->expiresAt) return OtpCheck::Expired;
    if (!Secrets::EqualInConstantTime(record->codeHash, CodeHash(mobile, code))) {
        otps.CountTry(mobile);
        return OtpCheck::Wrong;
    }
    otps.Remove(mobile);
    return OtpCheck::Verified;
}

}  // namespace server::auth
