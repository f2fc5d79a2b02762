#pragma once

#include "platform/Json.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace platform {

// The local record of analytics and attribution events: one JSON object per line, appended to a file in
// the data folder ("analytics.jsonl"), each line starting with the UTC time it was written:
//
//     {"time":"2025-01-31T09:30:00.125Z","kind":"analytics","event":"Main_Menu","parameters":{...}}
//
// Writing never fails the caller: a file that cannot be written is reported once and events are dropped.
// Main thread only.
class AnalyticsSink {
public:
    static constexpr const char* FileName = "analytics.jsonl";
    using TimeSource = std::function<std::string()>;

    explicit AnalyticsSink(std::filesystem::path file, TimeSource now = UtcNow);

    // Opens the file for appending; an empty text when it can be written, else why not.
    [[nodiscard]] std::string Open();
    bool IsOpen() const { return output_.is_open(); }
    // The line as written (time first, then the record's members), or empty when nothing was written.
    std::string Append(const Json& record);

    const std::filesystem::path& File() const { return file_; }
    // "YYYY-MM-DDTHH:MM:SS.mmmZ".
    static std::string UtcNow();

private:
    std::filesystem::path file_;
    TimeSource now_;
    std::ofstream output_;
    bool reportedFailure_ = false;
};

}  // namespace platform
