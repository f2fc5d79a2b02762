/*
 * Both calls take the mutex, so once Cut returns no callback is running or can start.
 */
#include "server/net/ConnectionClosedSignal.h"

namespace server::net {

void ConnectionClosedSignal::Notify() {
    std::lock_guard lock(mutex_);
    if (notify_) notify_();
}

void ConnectionClosedSignal::Cut() {
    std::lock_guard lock(mutex_);
    notify_ = nullptr;
}

}  // namespace server::net
