/*
 * Appends each record to the sink's file and then posts it through WebServices when that exists,
 * so neither route waits on the other's success.
 */
#include "services/AnalyticsRecorder.h"

#include "platform/Log.h"
#include "services/WebServices.h"

AnalyticsRecorder::AnalyticsRecorder(const std::filesystem::path& dataFolder, platform::AnalyticsSink::TimeSource now)
    : sink_(dataFolder / platform::AnalyticsSink::FileName, std::move(now)) {
    openError_ = sink_.Open();
    if (!openError_.empty()) platform::LogWarning("analytics stay off the disk: " + openError_);
}

std::string AnalyticsRecorder::Record(const platform::Json& record) {
    std::string line = sink_.Append(record);
    if (WebServices::instance) {
        // The written line is parsed back so that the post matches the file; an empty or
        // unparsable line falls back to the caller's record.
        platform::JsonResult written = platform::ParseJson(line);
        WebServices::instance->PostAnalytics(written.ok() && !line.empty() ? written.value : record);
    }
    return line;
}
