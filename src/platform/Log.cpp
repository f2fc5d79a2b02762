/*
 * Sends log lines either to an installed sink or to standard error, with one mutex guarding the
 * sink and the threshold for the whole process. Scoped sinks form a chain, each keeping the one it
 * replaced, so they must be destroyed in the reverse order of their creation.
 */
#include "platform/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace platform {
namespace {

struct LogState {
    std::mutex mutex;
    LogSink sink;
    LogLevel threshold = LogLevel::Info;
};

LogState& State() {
    // Built on first use, so logging works even during static initialisation.
    static LogState state;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log(LogLevel level, std::string_view message) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // The sink gets every level, as the threshold applies only to standard error. It runs under
    // the lock, so it must not log itself.
    if (state.sink) {
        state.sink(level, message);
        return;
    }
    if (level < state.threshold) return;
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()), message.data());
}

void SetLogThreshold(LogLevel level) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.threshold = level;
}

ScopedLogSink::ScopedLogSink(LogSink sink) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    previous_ = std::exchange(state.sink, std::move(sink));
}

ScopedLogSink::~ScopedLogSink() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.sink = std::move(previous_);
}

}  // namespace platform
