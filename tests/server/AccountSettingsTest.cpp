// The settings of password hashing and of the account limits: their defaults, their flags and config keys,
// and the values they refuse.
#include <gtest/gtest.h>

#include <fstream>

#include "server/app/ServerConfig.h"
#include "tests/server/TemporaryFolder.h"

namespace server::testing {
namespace {

// One row describes one setting. The pointer to member lets a single test body read whichever
// field of AccountConfig the row is about, and good is the number that goodValue should be read
// as.
struct SettingCase {
    const char* flag;
    const char* key;  // in the config file
    int AccountConfig::*member;
    int defaultValue;
    const char* goodValue;
    int good;
    std::vector<const char*> badValues;
};

// GoogleTest finds this by the argument's type and uses it to name the row in failure messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const SettingCase& setting, std::ostream* out) { *out << setting.flag; }

// The good value differs from the default in each row, so a flag that was ignored cannot pass.
// Each row refuses "0"; the others add values such as 17 for hash-threads, negative numbers,
// fractions or words.
const SettingCase kSettings[] = {
    {"--hash-threads", "hashThreads", &AccountConfig::hashThreads, 2, "4", 4, {"0", "17", "two", ""}},
    {"--hash-queue", "hashQueue", &AccountConfig::hashQueue, 64, "256", 256, {"0", "100001", "-1"}},
    {"--registration-hold", "registrationHold", &AccountConfig::registrationHoldMinutes, 10, "30", 30, {"0", "1441"}},
    {"--login-delay-after", "loginDelayAfter", &AccountConfig::loginDelayAfter, 5, "3", 3, {"0", "x"}},
    {"--login-lock-after", "loginLockAfter", &AccountConfig::loginLockAfter, 20, "50", 50, {"0", "1000001"}},
    {"--address-delay-after", "addressDelayAfter", &AccountConfig::addressDelayAfter, 20, "40", 40, {"0"}},
    {"--address-lock-after", "addressLockAfter", &AccountConfig::addressLockAfter, 100, "500", 500, {"0", "5.5"}},
    {"--login-lock-minutes", "loginLockMinutes", &AccountConfig::loginLockMinutes, 15, "60", 60, {"0", "1441"}},
    {"--otp-sends-per-day", "otpSendsPerDay", &AccountConfig::otpSendsPerDay, 10, "3", 3, {"0", "1001"}},
    {"--otp-tries-per-day", "otpTriesPerDay", &AccountConfig::otpTriesPerDay, 20, "8", 8, {"0", "1001"}},
};

class AccountSettingsTest : public ::testing::TestWithParam<SettingCase> {};

TEST_P(AccountSettingsTest, DefaultFlagAndConfigKeyAndRefusals) {
    const SettingCase& setting = GetParam();
    const auto defaults = ServerConfigReader::Read({});
    ASSERT_TRUE(defaults.config);
    // Applies the row's member pointer to the accounts part of the config, so for "--hash-queue"
    // this reads hashQueue and expects 64.
    EXPECT_EQ((*defaults.config).accounts.*setting.member, setting.defaultValue);

    const auto flagged = ServerConfigReader::Read({setting.flag, setting.goodValue});
    ASSERT_TRUE(flagged.config) << flagged.message;
    EXPECT_EQ((*flagged.config).accounts.*setting.member, setting.good);

    TemporaryFolder folder;
    const std::string file = folder.Path() + "/config.json";
    // The value is written without quotes, so the config file holds a JSON number such as
    // {"hashThreads": 4}, whereas the flag passes the same value as text.
    std::ofstream(file) << "{\"" << setting.key << "\": " << setting.goodValue << "}";
    const auto configured = ServerConfigReader::Read({"--config", file});
    ASSERT_TRUE(configured.config) << configured.message;
    EXPECT_EQ((*configured.config).accounts.*setting.member, setting.good);

    // Refusals are tried through the flag only. There must be no config at all, and the message
    // has to name the flag so that the user knows which one to correct.
    for (const char* bad : setting.badValues) {
        const auto refused = ServerConfigReader::Read({setting.flag, bad});
        EXPECT_FALSE(refused.config) << bad;
        EXPECT_NE(refused.message.find(setting.flag), std::string::npos) << refused.message;
    }
}

// Test names may hold only letters, digits and underscores, so the config key is used and not the
// flag with its dashes. The keys must stay unique, as two tests cannot share a name.
INSTANTIATE_TEST_SUITE_P(Flags, AccountSettingsTest, ::testing::ValuesIn(kSettings),
                         [](const auto& info) { return std::string(info.param.key); });

}  // namespace
}  // namespace server::testing
