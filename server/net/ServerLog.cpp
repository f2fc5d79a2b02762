#include "server/net/ServerLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace server::net {

void ServerLog::Write(std::string_view line) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string text = std::string(stamp) + " " + std::string(line);
    std::lock_guard lock(mutex_);
    if (sink_) {
        sink_(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace server::net
