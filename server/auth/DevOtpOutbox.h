#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "server/auth/OtpSender.h"
#include "server/cluster/ClusterBus.h"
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
// With the pages on and a bus (the nodes of a cluster), each message is also put on the bus, so that the
// page of any node shows the latest any node sent; the node's own messages answer while the bus is away.
class DevOtpOutbox final : public OtpSender {
public:
    DevOtpOutbox(net::ServerLog& log, bool isPageOn, cluster::ClusterBus* bus = nullptr)
        : log_(log), isPageOn_(isPageOn), bus_(isPageOn ? bus : nullptr) {}

    void Send(const std::string& mobile, OtpMessageKind kind, const std::string& secret) override;
    std::optional<OutboxMessage> Latest(const std::string& mobile) const;

private:
    // Waits until the bus has the message, so that a code read through another node right after the answer
    // that sent it is this one.
    void Share(const OutboxMessage& message) const;
    std::optional<OutboxMessage> Shared(const std::string& mobile) const;

    net::ServerLog& log_;
    const bool isPageOn_;
    cluster::ClusterBus* const bus_;
    mutable std::mutex mutex_;
    std::map<std::string, OutboxMessage> latest_;
};

}  // namespace server::auth
