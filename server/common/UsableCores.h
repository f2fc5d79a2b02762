#pragma once

namespace server {

// The number of cores this process may run on: its affinity mask (what taskset, a container's cpuset or a
// service manager left it), not the machine's core count, which oversubscribes a pinned server.
class UsableCores {
public:
    static int Count();
};

}  // namespace server
