#pragma once

#include "platform/NetworkReachability.h"

#include <chrono>

namespace platform {

// Reachable when a network interface is up, running and has an address. The loopback interface counts
// only when every server the game talks to lives on this machine: then it is all the network needed.
// Asking the interfaces costs tens of microseconds, so an answer is kept for a second, as a phone's
// reachability is a state it keeps rather than a question it asks anew. Main thread only.
class InterfaceReachability final : public NetworkReachability {
public:
    static constexpr std::chrono::milliseconds KeptFor{1000};

    explicit InterfaceReachability(bool loopbackCounts) : loopbackCounts_(loopbackCounts) {}
    bool IsReachable() const override;

private:
    bool AskInterfaces() const;

    bool loopbackCounts_;
    mutable bool lastAnswer_ = false;
    mutable std::chrono::steady_clock::time_point askedAt_{};
    mutable bool asked_ = false;
};

}  // namespace platform
