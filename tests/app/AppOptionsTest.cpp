/*
 * Hands argument lists straight to ParseAppOptions and checks the options or the error text it
 * returns, without starting the game. An empty error means the command line was accepted.
 */
#include "app/AppOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(AppOptionsTest, ReadsEveryFlagInBothSpellings) {
    // A value may follow as the next argument or after "=". In "--set=SOCKET_BASE_URL=..." only
    // the first "=" ends the flag, the second belongs to the value. Repeated settings are kept in
    // the order given.
    AppOptionsResult parsed = ParseAppOptions(
        {"--headless", "--automation", "--seed", "42", "--data-dir=/tmp/q", "--window", "720x1280", "--verbose",
         "--set", "BASE_URL=http://127.0.0.1:1/api", "--set=SOCKET_BASE_URL=http://127.0.0.1:2/"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.options.headless);
    EXPECT_TRUE(parsed.options.automation);
    EXPECT_TRUE(parsed.options.verbose);
    EXPECT_EQ(parsed.options.seed, 42u);
    EXPECT_EQ(parsed.options.dataDir, "/tmp/q");
    EXPECT_EQ(parsed.options.windowWidth, 720);
    EXPECT_EQ(parsed.options.windowHeight, 1280);
    EXPECT_EQ(parsed.options.settings,
              (std::vector<std::string>{"BASE_URL=http://127.0.0.1:1/api", "SOCKET_BASE_URL=http://127.0.0.1:2/"}));
}

// Some cases are well formed and still refused: "10x10" has the shape of a size, and --automation
// and --duration are each accepted alone.
TEST(AppOptionsTest, RefusesBadCommandLinesWithAClearReason) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-3"}, "--seed needs a whole number"},
        {{"--seed", "12abc"}, "--seed needs a whole number"},
        {{"--window", "big"}, "--window needs a size"},
        {{"--window", "10x10"}, "--window needs a size"},
        {{"--duration", "-1"}, "--duration needs a number of seconds"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--automation", "--duration", "3"}, "do not go together"},
        {{"headless"}, "unknown option \"headless\""},
        {{"--set", "BASE_URL"}, "--set needs NAME=VALUE"},
        {{"--verify-table", "proof.json", "--headless"}, "--verify-table checks one file on its own"},
        {{"--verify-table="}, "--verify-table needs a file name"},
    };
    for (const Case& c : cases) {
        AppOptionsResult parsed = ParseAppOptions(c.arguments);
        // Looks for a part of the message, so the wording around it may change freely.
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
}

TEST(AppOptionsTest, TheHelpNamesEveryFlag) {
    std::string usage = AppUsage();
    // Flags that take a value are listed with their placeholder, so the help must show both.
    for (const char* flag : {"--help", "--headless", "--automation", "--verbose", "--seed N", "--data-dir PATH",
                             "--window WxH", "--duration SECONDS", "--screenshot FILE", "--set NAME=VALUE"}) {
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
    }
}

}  // namespace
