#include "TemporaryFolder.h"
#include "platform/UrlOpener.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/wait.h>

namespace platform {
namespace {

// An opener that writes how many arguments it got and each of them, one per line.
std::filesystem::path RecordingOpener(const std::filesystem::path& folder) {
    std::filesystem::path script = folder / "opener";
    std::filesystem::path output = folder / "opened";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << output.string() << ".part' && mv '"
                          << output.string() << ".part' '" << output.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

// Waits, within a bound, until every child process of the test has ended (the openers are the only ones),
// reaping them; true when none is left. Once an opener has ended, whatever it was to write is written.
bool WaitForOpenersToEnd(std::chrono::seconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        pid_t ended = ::waitpid(-1, nullptr, WNOHANG);
        if (ended == -1 && errno == ECHILD) return true;
        if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream input(file);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

TEST(UrlOpenerTest, AddressReachesTheOpenerAsOneArgumentWithoutAShell) {
    TemporaryFolder folder("opener");
    UrlOpener opener(RecordingOpener(folder.Path()).string());
    const std::string address = "https://127.0.0.1:9/pay?a=1&b=$(touch${IFS}pwned);c='x'";
    EXPECT_EQ(opener.Open(address), "");
    ASSERT_TRUE(WaitForOpenersToEnd()) << "the opener did not end";
    EXPECT_EQ(ReadFile(folder.Path() / "opened"), "1\n" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "pwned"));
}

TEST(UrlOpenerTest, OnlyWebAddressesAreOpened) {
    TemporaryFolder folder("opener");
    UrlOpener opener(RecordingOpener(folder.Path()).string());
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "-h", "", "mailto:a@b.c", "http://"}) {
        EXPECT_EQ(opener.Open(address), "Only web addresses (http or https) can be opened") << address;
    }
    // Were an opener started after all, the check below would see its record once it has ended.
    ASSERT_TRUE(WaitForOpenersToEnd()) << "an opener did not end";
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "opened"));
}

TEST(UrlOpenerTest, MissingOpenerIsSaidPlainly) {
    UrlOpener opener("/nonexistent/quilla-opener");
    EXPECT_EQ(opener.Open("https://127.0.0.1/"),
              "Cannot open the address: /nonexistent/quilla-opener is not installed");
}

}  // namespace
}  // namespace platform
