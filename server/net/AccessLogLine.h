#pragma once

#include <chrono>
#include <string>

#include "server/net/AccessRecord.h"

namespace server::net {

enum class AccessLogFormat { Plain, Json };

// The access log's line for one answered request. Plain: "POST /api/login 200 1.25ms", after the log's own
// time stamp. Json: one object that carries its own time, {"time","method","path","status","durationMs",
// "bytes","peer"} and "requestId" when there is one, every text escaped (bytes that are not UTF-8 become
// U+FFFD), so that a hostile path can neither break the line nor forge another.
class AccessLogLine {
public:
    static std::string Plain(const AccessRecord& record);
    static std::string Json(const AccessRecord& record, std::chrono::system_clock::time_point now);
};

}  // namespace server::net
