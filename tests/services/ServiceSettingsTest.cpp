/*
 * Checks how Configure fills a ServiceSettings from override entries and an environment lookup,
 * and how it reports what it refuses: an empty text means success, otherwise the text names the
 * setting. The tests give the environment as a map. The last test covers addresses that fall back
 * on a global portal address, which it changes and puts back.
 */
#include "services/ServiceSettings.h"

#include <gtest/gtest.h>

#include <map>

namespace {

GameConstant::EnvironmentLookup Environment(std::map<std::string, std::string> values) {
    // The lambda owns the map, so the lookup stays usable after the caller's temporary is gone.
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        auto found = values.find(std::string(name));
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

TEST(ServiceSettingsTest, EnvironmentThenOverridesAndOthersNamesLeftAlone) {
    ServiceSettings settings;
    // Environment names carry the QUILLA_ prefix and override entries do not. The time-out comes
    // from both, 3 and 0.5, and must end as 0.5.
    std::string error =
        settings.Configure({"API_TIME_OUT_SECONDS=0.5", "BASE_URL=http://127.0.0.1:1/api", "APPSFLYER_DEV_KEY=abc"},
                           Environment({{"QUILLA_API_TIME_OUT_SECONDS", "3"},
                                        {"QUILLA_RATE_APP_ENABLED", "false"},
                                        {"QUILLA_HOW_TO_VIDEO_ID", "abc123"}}));
    EXPECT_EQ(error, "");
    EXPECT_EQ(settings.apiTimeOutSeconds, 0.5) << "an override wins over the environment";
    // Neither source names this one, so 200 is its default.
    EXPECT_EQ(settings.kycApiTimeOutSeconds, 200);
    EXPECT_FALSE(settings.rateAppEnabled);
    EXPECT_EQ(settings.howToVideoId, "abc123");
    EXPECT_EQ(settings.appsFlyerDevKey, "abc");
}

TEST(ServiceSettingsTest, BadValuesAreRefusedByName) {
    struct Case {
        const char* entry;
        const char* error;
    };
    const Case cases[] = {
        {"API_TIME_OUT_SECONDS=soon", "setting API_TIME_OUT_SECONDS needs a number of seconds, not \"soon\""},
        {"KYC_API_TIME_OUT_SECONDS=-1", "setting KYC_API_TIME_OUT_SECONDS needs a number of seconds, not \"-1\""},
        {"MAX_ANSWER_BYTES=0", "setting MAX_ANSWER_BYTES needs a positive number of bytes"},
        {"FACEBOOK_PROVIDER=real", "setting FACEBOOK_PROVIDER is \"identity\" or \"test\""},
        {"RATE_APP_ENABLED=yes", "setting RATE_APP_ENABLED is \"true\" or \"false\""},
    };
    for (const Case& c : cases) {
        ServiceSettings settings;
        EXPECT_EQ(settings.Configure({c.entry}, Environment({})), c.error);
    }
}

TEST(ServiceSettingsTest, AddressesLeftEmptyFollowThePortal) {
    // This global outlives the test. The checks are EXPECTs, which go on after a failure, so the
    // last line still restores it.
    std::string saved = GameConstant::GAME_PORTAL_URL;
    GameConstant::GAME_PORTAL_URL = "http://127.0.0.1:4000";
    ServiceSettings settings;
    EXPECT_EQ(settings.ShareLink(), "http://127.0.0.1:4000");
    EXPECT_EQ(settings.ReviewAddress(), "http://127.0.0.1:4000");
    EXPECT_EQ(ServiceSettings::IdentityAddress(), "http://127.0.0.1:4000/dev/identity");
    settings.facebookShareLink = "https://quilla.example/play";
    EXPECT_EQ(settings.ShareLink(), "https://quilla.example/play");
    GameConstant::GAME_PORTAL_URL = saved;
}

}  // namespace
