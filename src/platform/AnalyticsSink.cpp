/*
 * Appends each record to a file as one line of JSON stamped with the time. Open must succeed
 * first; until then Append does nothing and returns an empty text. A failed write costs that one
 * event, and later ones are still tried.
 */
#include "platform/AnalyticsSink.h"

#include "platform/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform {

AnalyticsSink::AnalyticsSink(std::filesystem::path file, TimeSource now)
    : file_(std::move(file)), now_(std::move(now)) {}

std::string AnalyticsSink::Open() {
    if (output_.is_open()) return {};
    output_.open(file_, std::ios::app | std::ios::binary);
    if (output_) return {};
    // A fresh stream drops the failure state, so Open can be called again.
    output_ = std::ofstream();
    return "cannot append to " + file_.string();
}

std::string AnalyticsSink::Append(const Json& record) {
    if (!output_.is_open()) return {};
    Json line = Json::object();
    line["time"] = now_();
    if (record.is_object()) {
        // A record member called "time" replaces the stamp.
        for (const auto& [name, value] : record.items()) line[name] = value;
    }
    std::string text = WriteJson(line);
    output_ << text << '\n';
    // Flushing here brings a write error to light before the check below.
    output_.flush();
    if (output_) return text;
    if (!reportedFailure_) LogWarning("analytics: cannot write to " + file_.string() + "; events are dropped");
    reportedFailure_ = true;
    output_.clear();
    return {};
}

std::string AnalyticsSink::UtcNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so the two agree: 1738315800125 ms leaves
    // 125.
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

}  // namespace platform
