/*
 * Runs a test a second time in a child process with a network namespace of its own, and switches
 * the loopback interface there. The child unshares, then executes the same test binary with a
 * filter for the current test and an environment variable that Inside() looks for. A test has to
 * ask Inside() first, or the second run would start a third. A pipe brings back the error number
 * when the namespace cannot be made.
 */
#include "OwnNetwork.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

constexpr const char* InsideVariable = "QUILLA_TEST_OWN_NETWORK";
// The child's exit status when it could not make the namespace: it has not run the test.
constexpr int NoNamespace = 77;

}  // namespace

bool OwnNetwork::Inside() { return std::getenv(InsideVariable) != nullptr; }

std::optional<int> OwnNetwork::RunCurrentTestInside(std::string& why) {
    // Null outside a running test, so this may be called only from within one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::string program = "/proc/self/exe";
    char* arguments[] = {program.data(), filter.data(), nullptr};
    // Everything the child needs is made before the fork: between fork and exec it only makes system calls.
    std::string marker = std::string(InsideVariable) + "=1";
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
    environment.push_back(marker.data());
    environment.push_back(nullptr);
    int reasons[2];
    if (::pipe(reasons) != 0) {
        why = std::string("pipe: ") + std::strerror(errno);
        return std::nullopt;
    }
    pid_t child = ::fork();
    if (child < 0) {
        why = std::string("fork: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(reasons[0]);
        // The second run must not outlive a first run that its time-out killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::unshare(CLONE_NEWNET) != 0) {
            int error = errno;
            [[maybe_unused]] ssize_t written = ::write(reasons[1], &error, sizeof error);
            ::_exit(NoNamespace);
        }
        ::execve(program.c_str(), arguments, environment.data());
        ::_exit(127);
    }
    ::close(reasons[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    int error = 0;
    // Read only after the child has ended. The parent closed its own writing end above, so once no
    // process holds the other, a child that wrote nothing gives length 0 instead of blocking.
    ssize_t length = ::read(reasons[0], &error, sizeof error);
    ::close(reasons[0]);
    // The status alone is not proof, since the test program could exit with 77 itself; the error
    // number in the pipe settles it.
    if (WIFEXITED(status) && WEXITSTATUS(status) == NoNamespace && length == sizeof error) {
        why = std::string("unshare(CLONE_NEWNET): ") + std::strerror(error);
        return std::nullopt;
    }
    // A death by signal is reported as a shell does: SIGKILL, 9, gives 137. A failed exec arrives
    // here as 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A new namespace starts with its loopback down, so the inner run must bring it up before using
// it. The flags are read first so that only IFF_UP changes.
std::string OwnNetwork::SetLoopbackUp(bool up) {
    int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return std::string("socket: ") + std::strerror(errno);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string error;
    if (::ioctl(probe, SIOCGIFFLAGS, &request) != 0) {
        error = std::string("SIOCGIFFLAGS: ") + std::strerror(errno);
    } else {
        request.ifr_flags = static_cast<short>(up ? (request.ifr_flags | IFF_UP) : (request.ifr_flags & ~IFF_UP));
        if (::ioctl(probe, SIOCSIFFLAGS, &request) != 0) error = std::string("SIOCSIFFLAGS: ") + std::strerror(errno);
    }
    ::close(probe);
    return error;
}
