/*
 * Reads the system's wall clock and cuts it to whole seconds since the epoch.
 */
#include "server/common/Clock.h"

#include <chrono>

namespace server {

std::int64_t SystemClock::NowSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace server
