#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/common/Clock.h"
#include "server/store/Connection.h"

namespace server::auth {

enum class OtpCheck { Verified, Wrong, Expired, TooManyTries, NoneSent };
// A resend waits 30 s after the last code; a registration's first code does not (it replaces whatever
// code an earlier holder of the number had).
enum class OtpPacing { Resend, Registration };

// Six-digit codes: valid 5 minutes, at most 5 tries, at most one new code per 30 seconds per number.
// Codes are stored only as an HMAC under the server key.
class OtpService {
public:
    static constexpr std::int64_t kLifetimeSeconds = 5 * 60;
    static constexpr std::int64_t kResendIntervalSeconds = 30;
    static constexpr int kMaxTries = 5;

    OtpService(std::string key, const Clock& clock) : key_(std::move(key)), clock_(clock) {}

    // A new code for the number, bound to whoever holds the number now, to be delivered by the caller once
    // its transaction has committed; nullopt when a resend comes less than 30 s after the last code.
    std::optional<std::string> Issue(store::Connection& connection, const std::string& mobile,
                                     OtpPacing pacing = OtpPacing::Resend) const;
    // Whether the number may get a new code now.
    bool MaySend(store::Connection& connection, const std::string& mobile) const;
    // Checks the code of the number for the account that holds it; a code sent to an earlier holder of the
    // number counts as none.
    OtpCheck Verify(store::Connection& connection, std::int64_t accountId, const std::string& mobile,
                    const std::string& code) const;

private:
    std::string CodeHash(const std::string& mobile, const std::string& code) const;

    std::string key_;
    const Clock& clock_;
};

}  // namespace server::auth
