/*
 * Judges reachability from the state of the machine's own network interfaces, without contacting
 * any host. IsReachable returns the kept answer while it is fresh and otherwise has AskInterfaces
 * walk the system's list until one interface qualifies.
 */
#include "platform/InterfaceReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace platform {

bool InterfaceReachability::IsReachable() const {
    auto now = std::chrono::steady_clock::now();
    // Without asked_, the initial false could pass for a real answer.
    if (asked_ && now - askedAt_ < KeptFor) return lastAnswer_;
    lastAnswer_ = AskInterfaces();
    askedAt_ = now;
    asked_ = true;
    return lastAnswer_;
}

bool InterfaceReachability::AskInterfaces() const {
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) return false;
    bool reachable = false;
    for (ifaddrs* entry = interfaces; entry && !reachable; entry = entry->ifa_next) {
        // getifaddrs may list an interface without an address.
        if (!entry->ifa_addr) continue;
        int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        unsigned int flags = entry->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
        if ((flags & IFF_LOOPBACK) && !loopbackCounts_) continue;
        reachable = true;
    }
    ::freeifaddrs(interfaces);
    return reachable;
}

}  // namespace platform
