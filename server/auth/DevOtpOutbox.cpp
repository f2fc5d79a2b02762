#include "server/auth/DevOtpOutbox.h"

namespace server::auth {

namespace {

std::string MaskedMobile(const std::string& mobile) {
    if (mobile.size() <= 4) return "****";
    return std::string(mobile.size() - 4, '*') + mobile.substr(mobile.size() - 4);
}

}  // namespace

void DevOtpOutbox::Send(const std::string& mobile, OtpMessageKind kind, const std::string& secret) {
    {
        std::lock_guard lock(mutex_);
        latest_[mobile] = OutboxMessage{mobile, kind, secret};
    }
    const char* what = kind == OtpMessageKind::Otp ? "an OTP" : "a temporary password";
    const char* where = isPageOn_ ? " is waiting at GET /dev/otp (loopback only)"
                                  : " was kept, but this server has no SMS gateway and its development pages"
                                    " are off (--dev-pages), so nobody can read it";
    log_.Write(std::string("otp-sender: ") + what + " for mobile " + MaskedMobile(mobile) + where);
}

std::optional<OutboxMessage> DevOtpOutbox::Latest(const std::string& mobile) const {
    std::lock_guard lock(mutex_);
    const auto found = latest_.find(mobile);
    if (found == latest_.end()) return std::nullopt;
    return found->second;
}

}  // namespace server::auth
