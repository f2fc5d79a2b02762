#pragma once

namespace platform {

// Whether the machine can reach any network at all, as a phone reports its reachability. Tests give their
// own answer; the game asks the machine's interfaces.
class NetworkReachability {
public:
    virtual ~NetworkReachability() = default;
    virtual bool IsReachable() const = 0;
};

}  // namespace platform
