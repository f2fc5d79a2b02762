/*
 * Runs the server as a child process and follows it through the log file that takes its standard
 * output and error. Start forks and executes the program, then polls the log for the line that
 * announces the port. pid_ is shared by the methods: it is positive from a successful fork until
 * Wait collects the exit, and Signal, Wait and the destructor do nothing without it. LogUpToNow
 * also needs the port that Start found, and otherwise returns the log as it stands.
 */
#include "tests/server/ServerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace server::testing {

namespace {

// Sends one GET over a new loopback connection and reads until the server closes it; false when nothing
// answered.
bool GetAndClose(std::uint16_t port, const std::string& path) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Each receive gives up after five seconds, so a silent server cannot hang the test.
    timeval timeout{5, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // Connection: close asks the server to end the stream, which is what ends the receive loop
    // below.
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    bool answered =
        ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(socket, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    char chunk[4096];
    ssize_t got = 0;
    bool anything = false;
    while (answered && (got = ::recv(socket, chunk, sizeof chunk, 0)) > 0) anything = true;
    ::close(socket);
    return answered && anything;
}

}  // namespace

ServerProcess::~ServerProcess() {
    if (pid_ <= 0) return;
    // SIGKILL cannot be caught or ignored, and the Wait after it reaps the child so that no zombie
    // remains.
    Signal(SIGKILL);
    Wait();
}

// Without waitForPort, true means only that the fork worked; a program that cannot be executed
// shows later as exit code 127.
bool ServerProcess::Start(const std::vector<std::string>& arguments, bool waitForPort) {
    // QUILLA_SERVER_PROGRAM in the environment runs another build, for side-by-side measurements.
    const char* program = std::getenv("QUILLA_SERVER_PROGRAM");
    std::vector<std::string> argv = {!program_.empty()     ? program_
                                     : program && *program ? program
                                                           : QUILLA_SERVER_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Truncating before the fork keeps a port line from an earlier run from being found. The
    // descriptor closes on exec, but its copies on standard output and error stay open.
    const int log = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
        if (!cpus_.empty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (const int cpu : cpus_) CPU_SET(cpu, &set);
            ::sched_setaffinity(0, sizeof set, &set);
        }
        if (descriptorLimit_ && ::setrlimit(RLIMIT_NOFILE, &*descriptorLimit_) != 0) ::_exit(126);
        ::dup2(log, STDERR_FILENO);
        ::dup2(log, STDOUT_FILENO);
        // execv needs a null-terminated array; the pointers borrow from argv, which must not
        // change after this.
        std::vector<char*> pointers;
        for (auto& argument : argv) pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    ::close(log);
    if (pid_ < 0 || !waitForPort) return pid_ > 0;
    port_ = WaitForPortAfter("listening on http://127.0.0.1:");
    return port_ != 0;
}

std::uint16_t ServerProcess::WaitForGamePort() const { return WaitForPortAfter("game server on http://127.0.0.1:"); }

// Polls for up to 20 seconds and returns 0 if the marker never appears. stoi stops at the first
// non-digit, so text after the port does no harm.
std::uint16_t ServerProcess::WaitForPortAfter(std::string_view marker) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = Log();
        const auto at = text.find(marker);
        if (at != std::string::npos) return static_cast<std::uint16_t>(std::stoi(text.substr(at + marker.size())));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

void ServerProcess::Signal(int signal) const {
    // kill treats 0 and negative pids as groups of processes, so the check keeps the signal from
    // reaching others.
    if (pid_ > 0) ::kill(pid_, signal);
}

int ServerProcess::Wait() {
    if (pid_ <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // Once reaped, the pid may be reused by another process, so it is forgotten at once.
            pid_ = -1;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            // Follows the shell's convention: a child ended by SIGKILL, signal 9, gives 137.
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // On a timeout pid_ is kept, so the destructor can still kill the child.
    return -1;
}

// Requests a unique path and waits for it to show up in the log, so lines logged before it are
// there too. After five seconds it returns what there is.
std::string ServerProcess::LogUpToNow() const {
    static std::atomic<int> marks{0};
    const std::string mark = "/log-mark-" + std::to_string(++marks);
    if (port_ == 0 || !GetAndClose(port_, mark)) return Log();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string text = Log();
    // The spaces around the mark keep /log-mark-1 from matching inside /log-mark-12.
    while (text.find(" " + mark + " ") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        text = Log();
    }
    return text;
}

std::string ServerProcess::Log() const {
    std::ifstream file(logPath_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace server::testing
