#pragma once

#include "platform/NetworkReachability.h"

namespace platform {

// Reachable when a network interface is up, running and has an address. The loopback interface counts
// only when every server the game talks to lives on this machine: then it is all the network needed.
class InterfaceReachability final : public NetworkReachability {
public:
    explicit InterfaceReachability(bool loopbackCounts) : loopbackCounts_(loopbackCounts) {}
    bool IsReachable() const override;

private:
    bool loopbackCounts_;
};

}  // namespace platform
