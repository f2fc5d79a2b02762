/*
 * Formats one answered request as a log line, either as short text or as a JSON object. Both forms
 * share the conversion to fractional milliseconds; only the JSON form takes the current time,
 * which Rfc3339 turns into text.
 */
#include "server/net/AccessLogLine.h"

#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

namespace server::net {

namespace {

double Milliseconds(std::chrono::nanoseconds duration) {
    // The floating-point target keeps the fraction: 1,250,000 ns gives 1.25, where an integer cast
    // would give 1.
    return std::chrono::duration<double, std::milli>(duration).count();
}

// UTC to the millisecond, as 2026-12-25T07:32:34.123Z.
std::string Rfc3339(std::chrono::system_clock::time_point now) {
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    // Whole seconds go to gmtime_r and the remainder is printed below: 1,500 ms becomes second 1
    // and ".500Z".
    const std::time_t seconds = static_cast<std::time_t>(sinceEpoch.count() / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[40];
    // The length excludes the terminating null, so the milliseconds are written over it and
    // continue the same string.
    const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(stamp + length, sizeof stamp - length, ".%03dZ", static_cast<int>(sinceEpoch.count() % 1000));
    return stamp;
}

}  // namespace

std::string AccessLogLine::Plain(const AccessRecord& record) {
    char timing[32];
    std::snprintf(timing, sizeof timing, "%.2fms", Milliseconds(record.duration));
    std::string line;
    line.reserve(record.method.size() + record.path.size() + 24);
    line.append(record.method).append(" ").append(record.path).append(" ");
    line.append(std::to_string(record.status)).append(" ").append(timing);
    return line;
}

std::string AccessLogLine::Json(const AccessRecord& record, std::chrono::system_clock::time_point now) {
    // The ordered type keeps the keys as listed here; the plain json type would sort them by name.
    nlohmann::ordered_json line = {{"time", Rfc3339(now)},
                                   {"method", record.method},
                                   {"path", record.path},
                                   {"status", record.status},
                                   {"durationMs", Milliseconds(record.duration)},
                                   {"bytes", record.bytes},
                                   {"peer", record.peer}};
    if (!record.requestId.empty()) line["requestId"] = record.requestId;
    // The indent of -1 keeps the object on one line. The default error handler would throw on a
    // path that is not UTF-8.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace server::net
