#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server::testing {

// The quilla-server program as a child process, its standard error kept in a file, for what only a
// real process shows: exit codes, signals, a crash in the middle of work.
class ServerProcess {
public:
    explicit ServerProcess(std::string logPath) : logPath_(std::move(logPath)) {}
    ~ServerProcess();

    // Runs this program instead of quilla-server (before Start): a benchmark's peer that logs the same line.
    void SetProgram(std::string program) { program_ = std::move(program); }
    // Limits the program to these CPUs (before Start), as a benchmark on a fixed number of cores needs.
    void SetCpus(std::vector<int> cpus) { cpus_ = std::move(cpus); }
    // Gives the program these limits of open files (before Start), as a machine short of descriptors would.
    void SetDescriptorLimit(rlim_t soft, rlim_t hard) { descriptorLimit_ = rlimit{soft, hard}; }
    // Starts the program with the arguments; with waitForPort, waits (at most 20 s) for its listening line.
    bool Start(const std::vector<std::string>& arguments, bool waitForPort = true);
    std::uint16_t Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    // Waits (at most 20 s) for the game server's listening line; its port, or 0 when it did not come.
    std::uint16_t WaitForGamePort() const;
    void Signal(int signal) const;
    // Waits (at most 20 s) for the exit; the exit code, or 128 + signal, or -1 when it did not end.
    int Wait();
    std::string Log() const;
    // The log with the lines of every request answered before the call. The server writes its log a
    // moment after each answer, so this asks for a page that is nowhere, GET /log-mark-N, and waits (at most
    // 5 s) for its line: the lines before it are out by then. Log() when the server does not answer.
    std::string LogUpToNow() const;

private:
    // Waits (at most 20 s) for a line with the marker followed by a port number; the port, or 0.
    std::uint16_t WaitForPortAfter(std::string_view marker) const;

    std::string logPath_;
    std::string program_;
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> cpus_;
    std::optional<rlimit> descriptorLimit_;
};

}  // namespace server::testing
