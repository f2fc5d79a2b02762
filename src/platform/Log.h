#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug, Info, Warning, Error };

// The debug log. Lines go to standard error unless a sink is installed (tests and the automation driver
// capture them). Callers never pass secrets: passwords, OTPs and tokens are not log material.
void Log(LogLevel level, std::string_view message);
inline void LogDebug(std::string_view message) { Log(LogLevel::Debug, message); }
inline void LogInfo(std::string_view message) { Log(LogLevel::Info, message); }
inline void LogWarning(std::string_view message) { Log(LogLevel::Warning, message); }
inline void LogError(std::string_view message) { Log(LogLevel::Error, message); }

const char* LogLevelName(LogLevel level);

using LogSink = std::function<void(LogLevel, std::string_view)>;

// Installs a sink for the lifetime of this object and restores the previous one afterwards. The log is the
// one process-wide facility of the engine, like the platform's own debug console; safe from any thread.
class ScopedLogSink {
public:
    explicit ScopedLogSink(LogSink sink);
    ~ScopedLogSink();
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    LogSink previous_;
};

// Lines below this level are dropped; Info by default, Debug with --verbose.
void SetLogThreshold(LogLevel level);

}  // namespace platform
