#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/net/BufferedLogWriter.h"

namespace server::net {

// The server's operational log: one line per event with a UTC time stamp, to standard error through a
// buffered writer of its own thread (a request never waits for the write), or to a sink called at once
// (tests read it back). Safe from any thread; lines keep the order they were written in. Callers never
// pass passwords, OTPs, tokens or request bodies.
class ServerLog {
public:
    using Sink = std::function<void(std::string_view line)>;

    ServerLog();
    explicit ServerLog(Sink sink) : sink_(std::move(sink)) {}

    void Write(std::string_view line);
    // Returns once every line written before is out.
    void Flush();
    // A crash (SIGSEGV, SIGABRT, ...) writes the lines still buffered before the process dies.
    void FlushOnFatalSignals();
    // A line that carries its own time (a JSON access record), written as it is, in order with the others.
    void WriteUnstamped(std::string_view line);

private:
    std::mutex mutex_;
    Sink sink_;
    std::unique_ptr<BufferedLogWriter> writer_;
};

}  // namespace server::net
