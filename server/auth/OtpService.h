#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/common/Clock.h"
#include "server/store/Connection.h"
#include "server/store/OtpStore.h"

namespace server::auth {

enum class OtpCheck { Verified, Wrong, Expired, TooManyTries, TooManyToday, NoneSent };
// A resend waits 30 s after the last code; a registration's first code does not (it replaces whatever
// code an earlier holder of the number had).
enum class OtpPacing { Resend, Registration };
// Why a number may not be sent a code now.
enum class OtpSendLimit { TooSoon, SentEnoughToday, WrongEnoughToday };

// What the player reads when a number may not be sent a code now.
std::string OtpSendLimitText(OtpSendLimit limit);

// How many codes a number may be sent, and how many wrong codes it may be tried with, in a day: without
// these a number could be guessed at five tries a code all day long.
struct OtpLimits {
    int sendsPerDay = 10;
    int wrongTriesPerDay = 20;
};

// Six-digit codes: valid 5 minutes, at most 5 tries, at most one new code per 30 seconds per number, and
// the number's limits per day. Codes are stored only as an HMAC under the server key.
class OtpService {
public:
    static constexpr std::int64_t kLifetimeSeconds = 5 * 60;
    static constexpr std::int64_t kResendIntervalSeconds = 30;
    static constexpr std::int64_t kDaySeconds = 24 * 60 * 60;
    static constexpr int kMaxTries = 5;

    OtpService(std::string key, const Clock& clock, OtpLimits limits = {})
        : key_(std::move(key)), clock_(clock), limits_(limits) {}

    // Why the number may not be sent a code now; nothing when it may.
    std::optional<OtpSendLimit> SendLimit(store::Connection& connection, const std::string& mobile,
                                          OtpPacing pacing = OtpPacing::Resend) const;
    // A new code for the number, bound to whoever holds the number now, to be delivered by the caller once
    // its transaction has committed; nullopt when SendLimit says no.
    [[nodiscard]] std::optional<std::string> Issue(store::Connection& connection, const std::string& mobile,
                                                   OtpPacing pacing = OtpPacing::Resend) const;
    // The same, bound to an account moving onto a number that another holds.
    [[nodiscard]] std::optional<std::string> IssueFor(store::Connection& connection, const std::string& mobile,
                                                      std::int64_t accountId) const;
    // Checks the code of the number for the account that holds it; a code sent to an earlier holder of the
    // number counts as none.
    OtpCheck Verify(store::Connection& connection, std::int64_t accountId, const std::string& mobile,
                    const std::string& code) const;

private:
    std::optional<std::string> IssueBoundTo(store::Connection& connection, const std::string& mobile, OtpPacing pacing,
                                            std::optional<std::int64_t> accountId) const;
    std::string CodeHash(const std::string& mobile, const std::string& code) const;
    // The record as its day stands now: the counts start again once the day is over.
    store::OtpRecord Today(store::OtpRecord record) const;

    std::string key_;
    const Clock& clock_;
    OtpLimits limits_;
};

}  // namespace server::auth
