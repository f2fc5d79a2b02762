// The access log's writer: every line kept and in order under concurrent callers, and the lines pending
// reach the file by size, by time, on Flush, on destruction and when the process dies of a fatal signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "server/net/BufferedLogWriter.h"
#include "tests/server/TemporaryFolder.h"

namespace server::testing {
namespace {

using net::BufferedLogWriter;
using namespace std::chrono_literals;

constexpr auto kNever = std::chrono::hours(1);

class LogFile {
public:
    LogFile() : path_(folder_.Path() + "/server.log") {
        descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    }
    ~LogFile() { ::close(descriptor_); }
    int Descriptor() const { return descriptor_; }
    std::string Text() const {
        std::ifstream file(path_);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    // Waits up to five seconds for the file to hold `text`.
    bool WaitFor(const std::string& text) const {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (Text() != text) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

private:
    TemporaryFolder folder_;
    std::string path_;
    int descriptor_ = -1;
};

TEST(BufferedLogWriterTest, KeepsEveryLineOfConcurrentCallersInTheirOrder) {
    constexpr int kThreads = 8;
    constexpr int kLines = 3000;
    LogFile file;
    {
        // Small batches and a small limit on what may wait, so that the callers also wait for the writer.
        BufferedLogWriter writer({file.Descriptor(), 256, 1ms, 4096});
        std::vector<std::thread> callers;
        for (int caller = 0; caller < kThreads; ++caller) {
            callers.emplace_back([&writer, caller] {
                for (int line = 0; line < kLines; ++line)
                    writer.Append("caller " + std::to_string(caller) + " line " + std::to_string(line) + "\n");
            });
        }
        for (auto& caller : callers) caller.join();
    }
    std::map<int, int> nextLine;
    std::istringstream lines(file.Text());
    int count = 0;
    for (std::string word, line; lines >> word;) {
        int caller = -1;
        int number = -1;
        lines >> caller >> line >> number;
        ASSERT_EQ(number, nextLine[caller]) << "caller " << caller;
        ++nextLine[caller];
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

enum class Trigger { Size, Time, Flush, Destruction };

struct TriggerCase {
    const char* name;
    Trigger trigger;
};

void PrintTo(const TriggerCase& trigger, std::ostream* out) { *out << trigger.name; }

class BufferedLogWriterTriggerTest : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(BufferedLogWriterTriggerTest, WritesWhatIsPending) {
    const Trigger trigger = GetParam().trigger;
    LogFile file;
    const std::string line = "GET /api/getRoomDetails 200 0.05ms\n";
    BufferedLogWriter::Options options{file.Descriptor(), 1 << 20, kNever};
    if (trigger == Trigger::Size) options.flushBytes = 3 * line.size();
    if (trigger == Trigger::Time) options.flushInterval = 10ms;
    auto writer = std::make_unique<BufferedLogWriter>(options);
    const int lines = trigger == Trigger::Size ? 3 : 1;
    std::string expected;
    for (int i = 0; i < lines; ++i) {
        writer->Append(line);
        expected += line;
    }
    if (trigger == Trigger::Flush) {
        writer->Flush();
        EXPECT_EQ(file.Text(), expected);
        return;
    }
    if (trigger == Trigger::Destruction) writer.reset();
    EXPECT_TRUE(file.WaitFor(expected)) << file.Text();
}

INSTANTIATE_TEST_SUITE_P(Triggers, BufferedLogWriterTriggerTest,
                         ::testing::Values(TriggerCase{"FullBatch", Trigger::Size},
                                           TriggerCase{"Interval", Trigger::Time}, TriggerCase{"Flush", Trigger::Flush},
                                           TriggerCase{"Destruction", Trigger::Destruction}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SignalCase {
    const char* name;
    int signal;
};

void PrintTo(const SignalCase& signal, std::ostream* out) { *out << signal.name; }

class BufferedLogWriterSignalTest : public ::testing::TestWithParam<SignalCase> {};

// The child appends and dies before any batch is due; what the file holds was written by the handler.
TEST_P(BufferedLogWriterSignalTest, AFatalSignalWritesThePendingLinesBeforeTheProcessDies) {
    LogFile file;
    const std::string lines = "POST /api/login 200 1.20ms\nPOST /api/getRoomDetails 200 0.05ms\n";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        BufferedLogWriter writer({file.Descriptor(), 1 << 20, kNever});
        writer.FlushOnFatalSignals();
        writer.Append(lines);
        raise(GetParam().signal);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A sanitizer's own handler may end the child with an exit code instead of the signal: either way not 0.
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(file.Text(), lines);
}

INSTANTIATE_TEST_SUITE_P(Signals, BufferedLogWriterSignalTest,
                         ::testing::Values(SignalCase{"Abort", SIGABRT}, SignalCase{"SegmentationFault", SIGSEGV},
                                           SignalCase{"BusError", SIGBUS}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace server::testing
