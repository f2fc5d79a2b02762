/*
 * Blocks two signals and later waits for them; both steps build the same set, since sigwait can
 * only be relied on for signals that are blocked.
 */
#include "server/net/ShutdownSignal.h"

#include <pthread.h>
#include <signal.h>

namespace server::net {

namespace {

sigset_t ShutdownSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

ShutdownSignal::ShutdownSignal() {
    const sigset_t signals = ShutdownSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

int ShutdownSignal::Wait() {
    const sigset_t signals = ShutdownSignals();
    int received = 0;
    // sigwait returns an error number on failure, so it is retried until zero.
    while (sigwait(&signals, &received) != 0) {}
    return received;
}

}  // namespace server::net
