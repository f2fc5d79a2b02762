/*
 * Runs a program behind two pipes and reads its output line by line under a deadline. The
 * constructor forks and keeps the parent's ends of the pipes; writing, reading and waiting then
 * work on those descriptors and the process id. Bytes read past a newline stay in a buffer for the
 * next read, and the exit status is kept once the process has been reaped.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

ChildProcess::ChildProcess(const Options& options) {
    int toChild[2], fromChild[2];
    // Close-on-exec keeps these ends out of other children, where a stray copy would hold a pipe
    // open; dup2 below clears the flag on the child's own copies.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return;
    std::vector<char*> argv;
    for (const auto& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        if (options.quietErrors) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
        }
        for (const auto& name : options.unsetEnvironment) unsetenv(name.c_str());
        for (const auto& [name, value] : options.setEnvironment) setenv(name.c_str(), value.c_str(), 1);
        execv(argv[0], argv.data());
        // Reached only when execv fails. The parent still sees a started child, and Wait gives it
        // 127; _exit leaves alone the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    close(toChild[0]);
    // While the parent held this write end, reading could never see the end of the child's output.
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
    // Makes a write to a child that has gone fail with an error, so WriteLine returns false
    // instead of the signal ending the test. The setting holds for the whole process.
    signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
    CloseInput();
    if (pid_ > 0 && !status_) {
        Kill(SIGKILL);
        Wait(std::chrono::seconds(5));
    }
    if (output_ >= 0) close(output_);
}

bool ChildProcess::WriteLine(const std::string& line) {
    if (input_ < 0) return false;
    std::string data = line + "\n";
    std::size_t written = 0;
    // A pipe may take only part of the data, so the loop goes on from the first unwritten byte.
    while (written < data.size()) {
        ssize_t n = write(input_, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

void ChildProcess::CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The buffer comes before the clock: a line that has already arrived is returned even with
        // no time left.
        if (std::size_t newline = buffered_.find('\n'); newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || output_ < 0) return std::nullopt;
        pollfd ready{output_, POLLIN, 0};
        int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return std::nullopt;
        char chunk[4096];
        ssize_t n = read(output_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffered_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::string ChildProcess::ReadAll(std::chrono::milliseconds timeout) {
    std::string all;
    while (auto line = ReadLine(timeout)) all += *line + "\n";
    // ReadLine leaves a last line without a newline in the buffer, so it is picked up here. The
    // time-out applies to each line, not to the whole output.
    all += std::exchange(buffered_, {});
    return all;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (status_) return status_;
    if (pid_ <= 0) return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int raw = 0;
        pid_t done = waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            // An exit with 3 gives 3, and a death by SIGKILL (9) gives -9.
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ChildProcess::Kill(int signal) {
    // A reaped process's id may be given to another process, so no signal goes out once the status
    // is known.
    if (pid_ > 0 && !status_) kill(pid_, signal);
}

}  // namespace testsupport
