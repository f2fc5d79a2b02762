#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace server::net {

// Log lines for one file descriptor, written by a thread of its own, so that a request thread only appends
// to a buffer: the writer sends what has gathered in one write() once it holds `flushBytes` or its first
// line has waited `flushInterval`. Every line is kept, in the order appended (a writer that falls far
// behind holds the callers back instead of dropping lines); everything pending is written on Flush(),
// on destruction, and on a fatal signal once FlushOnFatalSignals() was called.
class BufferedLogWriter {
public:
    struct Options {
        int descriptor = 2;
        std::size_t flushBytes = 64 * 1024;
        std::chrono::milliseconds flushInterval{20};
        std::size_t maxPendingBytes = 16 * 1024 * 1024;
    };

    explicit BufferedLogWriter(Options options);
    ~BufferedLogWriter();
    BufferedLogWriter(const BufferedLogWriter&) = delete;
    BufferedLogWriter& operator=(const BufferedLogWriter&) = delete;

    // `text` is one or more whole lines, each with its newline.
    void Append(std::string_view text);
    // Returns once everything appended before the call is written.
    void Flush();
    // SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT write what is pending before the handler that was there
    // before (the default one: the process dies as it would have). One writer at a time holds them.
    void FlushOnFatalSignals();

private:
    void Run();
    void WriteAll(const std::string& text) const;
    void WritePendingFromSignal();
    static void OnFatalSignal(int signal);

    const Options options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::string pending_;
    std::uint64_t appendedBatches_ = 0;
    std::uint64_t writtenBatches_ = 0;
    bool isFlushWanted_ = false;
    bool isStopping_ = false;
    bool isWriting_ = false;
    bool holdsFatalSignals_ = false;
    std::thread thread_;
};

}  // namespace server::net
