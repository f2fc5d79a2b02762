// With every file descriptor in use the listener cannot accept: it must rest until one is free instead of
// trying again at once, say so in the log once, and serve again when connections close. At start the
// program takes all the descriptors the system lets it have.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/server/ApiClient.h"
#include "tests/server/RawConnection.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TemporaryFolder.h"

namespace server::testing {
namespace {

constexpr const char* kLimitLine = "no file descriptor left";

// UndefinedBehaviorSanitizer checks a type by reading memory through a pipe of its own; at the descriptor
// limit it cannot open one and takes the first virtual call it checks for a fault.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kIsUndefinedBehaviourChecked = true;
#else
constexpr bool kIsUndefinedBehaviourChecked = false;
#endif

// User and system CPU time the process has used so far.
std::chrono::duration<double> CpuTime(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    // After the name: state, then ten fields before utime and stime.
    for (int i = 0; i < 11; ++i) fields >> field;
    long long user = 0;
    long long system = 0;
    fields >> user >> system;
    return std::chrono::duration<double>(static_cast<double>(user + system) /
                                         static_cast<double>(::sysconf(_SC_CLK_TCK)));
}

std::size_t OpenDescriptors(pid_t pid) {
    std::error_code error;
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

// The soft limit of open files as /proc shows it for the process.
std::string SoftDescriptorLimit(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("Max open files", 0) != 0) continue;
        std::istringstream values(line.substr(std::string("Max open files").size()));
        std::string soft;
        values >> soft;
        return soft;
    }
    return "";
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

template <typename Condition>
bool WaitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(DescriptorLimitTest, TheSoftLimitIsRaisedToTheHardOneAtStart) {
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    const rlim_t hard = own.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(own.rlim_max, 4096);
    ASSERT_GT(hard, 256u);
    TemporaryFolder folder;
    ServerProcess process(folder.Path() + "/server.log");
    process.SetDescriptorLimit(256, hard);
    ASSERT_TRUE(process.Start({"--db", folder.Path() + "/quilla.db", "--http-port", "0"})) << process.Log();
    EXPECT_EQ(SoftDescriptorLimit(process.Pid()), std::to_string(hard));
}

TEST(DescriptorLimitTest, AtTheLimitTheListenerRestsSaysSoOnceAndServesAgainWhenConnectionsClose) {
    if (kIsUndefinedBehaviourChecked) GTEST_SKIP() << "the sanitizer needs a free descriptor of its own";
    constexpr rlim_t kLimit = 64;
    TemporaryFolder folder;
    ServerProcess process(folder.Path() + "/server.log");
    process.SetDescriptorLimit(kLimit, kLimit);
    ASSERT_TRUE(process.Start({"--db", folder.Path() + "/quilla.db", "--http-port", "0", "--threads", "2"}))
        << process.Log();
    ASSERT_LT(OpenDescriptors(process.Pid()), kLimit / 2) << "the idle server already holds most descriptors";

    // More connections than the server can take: the rest wait in the listen queue.
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (rlim_t i = 0; i < 2 * kLimit; ++i) {
        connections.push_back(std::make_unique<RawConnection>(process.Port()));
        ASSERT_TRUE(connections.back()->IsConnected());
    }
    ASSERT_TRUE(WaitFor([&] { return OpenDescriptors(process.Pid()) >= kLimit - 1; }))
        << OpenDescriptors(process.Pid()) << " descriptors open";

    // A bound on spinning, not a speed target: a listener that retries at once burns a core here.
    const auto before = CpuTime(process.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto used = CpuTime(process.Pid()) - before;
    EXPECT_LT(used.count(), 0.2) << "CPU seconds used in 2 s at the descriptor limit";
    EXPECT_EQ(Count(process.Log(), kLimitLine), 1u) << process.Log();

    connections.clear();
    const auto answer = ApiClient(process.Port()).Get("/api/getGameVersion");
    EXPECT_EQ(answer.httpStatus, 200) << process.Log();
    EXPECT_EQ(Count(process.Log(), kLimitLine), 1u) << process.Log();
}

}  // namespace
}  // namespace server::testing
