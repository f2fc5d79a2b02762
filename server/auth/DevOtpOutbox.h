#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "server/auth/OtpSender.h"
#include "server/net/ServerLog.h"

namespace server::auth {

struct OutboxMessage {
    std::string mobile;
    OtpMessageKind kind = OtpMessageKind::Otp;
    std::string secret;
};

// The development sender: keeps the last message per mobile number for the loopback-only /dev/otp page
// and notes in the server log that one is waiting. The code itself never goes into the log. Without the
// development pages nobody can read it, and the log line says so rather than point at a page that is off.
class DevOtpOutbox final : public OtpSender {
public:
    DevOtpOutbox(net::ServerLog& log, bool isPageOn) : log_(log), isPageOn_(isPageOn) {}

    void Send(const std::string& mobile, OtpMessageKind kind, const std::string& secret) override;
    std::optional<OutboxMessage> Latest(const std::string& mobile) const;

private:
    net::ServerLog& log_;
    const bool isPageOn_;
    mutable std::mutex mutex_;
    std::map<std::string, OutboxMessage> latest_;
};

}  // namespace server::auth
