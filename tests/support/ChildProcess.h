#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace testsupport {

// A program started by a test, with its standard input and output connected to the test and its standard
// error passed through. Everything waits with a time-out, so a hung child fails the test instead of
// hanging it; the child is killed when the object goes.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> arguments;  // the program first
        std::map<std::string, std::string> setEnvironment;
        std::vector<std::string> unsetEnvironment;
        bool quietErrors = false;  // send the child's standard error to /dev/null
    };

    explicit ChildProcess(const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    bool WriteLine(const std::string& line);
    void CloseInput();
    // The next line of standard output, without its newline; nothing on time-out or end of output.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Everything the child writes until it closes its output.
    std::string ReadAll(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The exit status, or nothing when it did not end in time (or died of a signal: then -signal).
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    void Kill(int signal);

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
    std::optional<int> status_;
};

}  // namespace testsupport
