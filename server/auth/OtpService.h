#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/common/Clock.h"
#include "server/store/Connection.h"

namespace server::auth {

enum class OtpCheck { Verified, Wrong, Expired, TooManyTries, NoneSent };

// Six-digit codes: valid 5 minutes, at most 5 tries, at most one new code per 30 seconds per number.
// Codes are stored only as an HMAC under the server key.
class OtpService {
public:
    static constexpr std::int64_t kLifetimeSeconds = 5 * 60;
    static constexpr std::int64_t kResendIntervalSeconds = 30;
    static constexpr int kMaxTries = 5;

    OtpService(std::string key, const Clock& clock) : key_(std::move(key)), clock_(clock) {}

    // A new code for the number, to be delivered by the caller once its transaction has committed;
    // nullopt when the last one was issued less than 30 s ago.
    std::optional<std::string> Issue(store::Connection& connection, const std::string& mobile) const;
    // Whether the number may get a new code now.
    bool MaySend(store::Connection& connection, const std::string& mobile) const;
    OtpCheck Verify(store::Connection& connection, const std::string& mobile, const std::string& code) const;

private:
    std::string CodeHash(const std::string& mobile, const std::string& code) const;

    std::string key_;
    const Clock& clock_;
};

}  // namespace server::auth
