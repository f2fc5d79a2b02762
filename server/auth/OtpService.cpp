/*
 * Issues one-time codes for mobile numbers and checks them against the record the store holds for
 * the number. Issue and IssueFor both end in IssueBoundTo, which asks SendLimit first and then
 * replaces the record with the hash of a new code; Verify recomputes that hash from the number and
 * the typed code. The counts live in the store behind the caller's connection, none in the
 * service.
 */
#include "server/auth/OtpService.h"

#include "server/auth/Secrets.h"

namespace server::auth {

std::string OtpSendLimitText(OtpSendLimit limit) {
    switch (limit) {
        // The 30 is written out in the text, so it must change together with
        // kResendIntervalSeconds.
        case OtpSendLimit::TooSoon: return "Please wait 30 seconds before asking for a new OTP";
        case OtpSendLimit::SentEnoughToday:
            return "Too many OTPs were sent to this number today, please try again tomorrow";
        case OtpSendLimit::WrongEnoughToday: break;
    }
    return "Too many wrong OTPs for this number today, please try again tomorrow";
}

// Six digits give only a million codes, so a plain digest could be reversed by trying them all;
// the key prevents that. With the number in the message, the same code hashes differently for
// another number.
std::string OtpService::CodeHash(const std::string& mobile, const std::string& code) const {
    return Secrets::Hex(Secrets::HmacSha256(key_, "otp:" + mobile + ":" + code));
}

// Works on a copy, so a reset reaches the store only when IssueBoundTo writes the record back. The
// day is 24 hours from dayStartedAt, not a calendar day: started at 1000, the counts restart at
// 87400.
store::OtpRecord OtpService::Today(store::OtpRecord record) const {
    if (clock_.NowSeconds() - record.dayStartedAt >= kDaySeconds) {
        record.dayStartedAt = clock_.NowSeconds();
        record.sentToday = 0;
        record.wrongToday = 0;
    }
    return record;
}

std::optional<OtpSendLimit> OtpService::SendLimit(store::Connection& connection, const std::string& mobile,
                                                  OtpPacing pacing) const {
    const auto found = store::OtpStore(connection).Find(mobile);
    if (!found) return std::nullopt;
    const auto record = Today(*found);
    // The day's limits come before the pacing, so TooSoon is answered only when waiting 30 seconds
    // would help.
    if (record.wrongToday >= limits_.wrongTriesPerDay) return OtpSendLimit::WrongEnoughToday;
    if (record.sentToday >= limits_.sendsPerDay) return OtpSendLimit::SentEnoughToday;
    if (pacing == OtpPacing::Resend && clock_.NowSeconds() - record.sentAt < kResendIntervalSeconds)
        return OtpSendLimit::TooSoon;
    return std::nullopt;
}

std::optional<std::string> OtpService::Issue(store::Connection& connection, const std::string& mobile,
                                             OtpPacing pacing) const {
    return IssueBoundTo(connection, mobile, pacing, std::nullopt);
}

std::optional<std::string> OtpService::IssueFor(store::Connection& connection, const std::string& mobile,
                                                std::int64_t accountId) const {
    return IssueBoundTo(connection, mobile, OtpPacing::Resend, accountId);
}

std::optional<std::string> OtpService::IssueBoundTo(store::Connection& connection, const std::string& mobile,
                                                    OtpPacing pacing, std::optional<std::int64_t> accountId) const {
    if (SendLimit(connection, mobile, pacing)) return std::nullopt;
    store::OtpStore otps(connection);
    auto record = Today(otps.Find(mobile).value_or(store::OtpRecord{}));
    record.accountId = accountId;
    const std::string code = Secrets::RandomDigits(6);
    const std::int64_t now = clock_.NowSeconds();
    record.codeHash = CodeHash(mobile, code);
    record.sentAt = now;
    record.expiresAt = now + kLifetimeSeconds;
    ++record.sentToday;
    otps.Replace(mobile, record);
    return code;
}

OtpCheck OtpService::Verify(store::Connection& connection, std::int64_t accountId, const std::string& mobile,
                            const std::string& code) const {
    store::OtpStore otps(connection);
    const auto found = otps.Find(mobile);
    if (!found || found->codeHash.empty() || found->accountId != accountId) return OtpCheck::NoneSent;
    // These refusals precede the comparison, so after five wrong tries even the right code fails,
    // and a refused try is not counted. The tries belong to the code and do not restart with the
    // day.
    if (Today(*found).wrongToday >= limits_.wrongTriesPerDay) return OtpCheck::TooManyToday;
    if (found->tries >= kMaxTries) return OtpCheck::TooManyTries;
    if (clock_.NowSeconds() >= found->expiresAt) return OtpCheck::Expired;
    if (!Secrets::EqualInConstantTime(found->codeHash, CodeHash(mobile, code))) {
        // A caller with an open transaction must commit it after Wrong too, or the try goes
        // uncounted.
        otps.CountWrongTry(mobile);
        return OtpCheck::Wrong;
    }
    otps.Consume(mobile);
    return OtpCheck::Verified;
}

}  // namespace server::auth
