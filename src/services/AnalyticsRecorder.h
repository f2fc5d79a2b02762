#pragma once

#include "platform/AnalyticsSink.h"
#include "platform/Json.h"

#include <filesystem>
#include <string>

// Where analytics and attribution events go on this system: one JSON line each in the data folder's
// analytics.jsonl, and the same record posted, best effort, to the back end's analytics endpoint. Nothing
// waits for either, and neither failing changes anything for the game.
class AnalyticsRecorder {
public:
    explicit AnalyticsRecorder(const std::filesystem::path& dataFolder,
                               platform::AnalyticsSink::TimeSource now = platform::AnalyticsSink::UtcNow);

    // The line written (empty when the file cannot be written; the record is still posted).
    std::string Record(const platform::Json& record);
    // Why the file cannot be written, or empty.
    const std::string& OpenError() const { return openError_; }
    const std::filesystem::path& File() const { return sink_.File(); }

private:
    platform::AnalyticsSink sink_;
    std::string openError_;
};
