/*
 * Builds each line in the caller's thread, then passes it to the buffered writer if there is one,
 * otherwise to the sink under the mutex.
 */
#include "server/net/ServerLog.h"

#include <unistd.h>

#include <chrono>
#include <ctime>

namespace server::net {

namespace {

constexpr std::size_t kStampLength = 20;  // 2026-01-31T23:59:59Z

// The time stamp and a space, then the line and its newline.
std::string Stamped(std::string_view line) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // Stamp, space, line and newline: "abc" gives 20 + 1 + 3 + 1 = 25 characters.
    std::string text(kStampLength + 1 + line.size() + 1, ' ');
    std::strftime(text.data(), kStampLength + 1, "%Y-%m-%dT%H:%M:%SZ", &utc);
    // strftime ended the stamp with a null character here; the space replaces it.
    text[kStampLength] = ' ';
    text.replace(kStampLength + 1, line.size(), line);
    text.back() = '\n';
    return text;
}

}  // namespace

ServerLog::ServerLog() : writer_(std::make_unique<BufferedLogWriter>(BufferedLogWriter::Options{STDERR_FILENO})) {}

void ServerLog::Write(std::string_view line) {
    const std::string text = Stamped(line);
    if (writer_) {
        writer_->Append(text);
        return;
    }
    std::lock_guard lock(mutex_);
    // The sink gets the line without its newline. It runs under the lock, so it must not write to
    // this log itself.
    if (sink_) sink_(std::string_view(text).substr(0, text.size() - 1));
}

void ServerLog::Flush() {
    if (writer_) writer_->Flush();
}

void ServerLog::FlushOnFatalSignals() {
    if (writer_) writer_->FlushOnFatalSignals();
}

void ServerLog::WriteUnstamped(std::string_view line) {
    if (writer_) {
        std::string text(line);
        text += '\n';
        writer_->Append(text);
        return;
    }
    std::lock_guard lock(mutex_);
    if (sink_) sink_(line);
}

}  // namespace server::net
