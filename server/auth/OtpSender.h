#pragma once

#include <string>

namespace server::auth {

enum class OtpMessageKind { Otp, TemporaryPassword };

// Delivers a one-time code or a temporary password to a mobile number. The server holds one; an SMS
// gateway would be another implementation of this interface.
class OtpSender {
public:
    virtual ~OtpSender() = default;
    virtual void Send(const std::string& mobile, OtpMessageKind kind, const std::string& secret) = 0;
};

}  // namespace server::auth
