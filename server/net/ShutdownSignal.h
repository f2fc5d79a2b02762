#pragma once

namespace server::net {

// SIGINT and SIGTERM as an event: the constructor blocks both signals in the calling thread, and so in
// every thread started after it, so that Wait() receives them instead of the default handler. Create it
// first in main(), before any server thread exists.
class ShutdownSignal {
public:
    ShutdownSignal();
    // Blocks until SIGINT or SIGTERM arrives; returns the signal number.
    int Wait();
};

}  // namespace server::net
