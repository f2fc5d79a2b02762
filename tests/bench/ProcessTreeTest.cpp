#include "bench/gameserver/ProcessTree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace server::bench {
namespace {

struct ReadCase {
    std::string path;
    bool hasText;
};

// A file that opens but cannot be read (a directory here; a process that ended after the open on a busy
// machine) is empty text, not an exception out of the benchmark.
TEST(ProcessTreeTest, ReadsWhatCanBeReadAndGivesNothingForTheRest) {
    const std::vector<ReadCase> cases = {
        {"/proc/self/stat", true},
        {"/proc/self/status", true},
        {"/proc", false},
        {"/proc/self/no-such-file", false},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_NO_THROW(text = ProcessTree::ReadFile(c.path)) << c.path;
        EXPECT_EQ(!text.empty(), c.hasText) << c.path;
    }
    // Longer than one read.
    EXPECT_GT(ProcessTree::ReadFile("/proc/self/status").size(), 512u);
}

TEST(ProcessTreeTest, CountsThisProcess) {
    const ProcessTree tree(::getpid());
    EXPECT_GT(tree.ResidentKiB(), 0);
    EXPECT_GE(tree.CpuSeconds(), 0.0);
}

}  // namespace
}  // namespace server::bench
