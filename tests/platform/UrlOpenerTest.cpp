#include "TemporaryFolder.h"
#include "platform/UrlOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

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

std::string WaitForFile(const std::filesystem::path& file) {
    for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
    EXPECT_EQ(WaitForFile(folder.Path() / "opened"), "1\n" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "pwned"));
}

TEST(UrlOpenerTest, OnlyWebAddressesAreOpened) {
    TemporaryFolder folder("opener");
    UrlOpener opener(RecordingOpener(folder.Path()).string());
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "-h", "", "mailto:a@b.c", "http://"}) {
        EXPECT_EQ(opener.Open(address), "Only web addresses (http or https) can be opened") << address;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "opened"));
}

TEST(UrlOpenerTest, MissingOpenerIsSaidPlainly) {
    UrlOpener opener("/nonexistent/quilla-opener");
    EXPECT_EQ(opener.Open("https://127.0.0.1/"),
              "Cannot open the address: /nonexistent/quilla-opener is not installed");
}

}  // namespace
}  // namespace platform
