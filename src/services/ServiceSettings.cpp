/*
 * Fills the settings from text in two passes, the environment first and then the NAME=VALUE
 * entries, so an override replaces what the environment gave. Both passes go through Apply, which
 * writes a field only once its value has been accepted. An empty error text means success. The
 * first error ends the run, and values applied before it stay in place.
 */
#include "services/ServiceSettings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// A new setting needs its name here and a branch in Apply: Configure handles only listed names,
// and Apply passes over a name it has no branch for without an error.
constexpr std::array<std::string_view, 16> SettingNames = {
    "API_TIME_OUT_SECONDS",
    "KYC_API_TIME_OUT_SECONDS",
    "NETWORK_CHECK_DELAY_SECONDS",
    "PICTURE_TIME_LIMIT_SECONDS",
    "MAX_ANSWER_BYTES",
    "FACEBOOK_PROVIDER",
    "FACEBOOK_APP_ID",
    "FACEBOOK_GRAPH_URL",
    "FACEBOOK_SHARE_LINK",
    "FACEBOOK_TEST_NAME",
    "FACEBOOK_TEST_EMAIL",
    "APPSFLYER_DEV_KEY",
    "HOW_TO_VIDEO_ID",
    "RATE_APP_ENABLED",
    "REVIEW_URL",
    "BROWSER",
};

// The comparison with the end of the text refuses trailing characters: "30" gives 30, while "30s"
// stops at the s and gives nothing. from_chars also accepts "inf" and "nan", hence the finite
// test. Zero is allowed.
std::optional<double> Seconds(const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

}  // namespace

std::vector<std::string> ServiceSettings::Names() { return {SettingNames.begin(), SettingNames.end()}; }

std::string ServiceSettings::Apply(std::string_view name, const std::string& value) {
    auto seconds = [&](double& target) -> std::string {
        std::optional<double> parsed = Seconds(value);
        if (!parsed) return "setting " + std::string(name) + " needs a number of seconds, not \"" + value + "\"";
        target = *parsed;
        return {};
    };
    if (name == "API_TIME_OUT_SECONDS") return seconds(apiTimeOutSeconds);
    if (name == "KYC_API_TIME_OUT_SECONDS") return seconds(kycApiTimeOutSeconds);
    if (name == "NETWORK_CHECK_DELAY_SECONDS") return seconds(networkCheckDelaySeconds);
    if (name == "PICTURE_TIME_LIMIT_SECONDS") return seconds(pictureTimeLimitSeconds);
    if (name == "MAX_ANSWER_BYTES") {
        std::size_t bytes = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), bytes);
        // The unsigned parse takes no minus sign and reports a number too large for size_t as an
        // error, so only zero needs its own test.
        if (error != std::errc() || end != value.data() + value.size() || bytes == 0)
            return "setting MAX_ANSWER_BYTES needs a positive number of bytes";
        maxAnswerBytes = bytes;
        return {};
    }
    if (name == "FACEBOOK_PROVIDER") {
        if (value != "identity" && value != "test") return "setting FACEBOOK_PROVIDER is \"identity\" or \"test\"";
        facebookProvider = value;
        return {};
    }
    if (name == "RATE_APP_ENABLED") {
        if (value != "true" && value != "false") return "setting RATE_APP_ENABLED is \"true\" or \"false\"";
        rateAppEnabled = value == "true";
        return {};
    }
    // The remaining settings are free text and are stored as given; a name that matches none
    // leaves the pointer null.
    std::string* text = name == "FACEBOOK_APP_ID"       ? &facebookAppId
                        : name == "FACEBOOK_GRAPH_URL"  ? &facebookGraphUrl
                        : name == "FACEBOOK_SHARE_LINK" ? &facebookShareLink
                        : name == "FACEBOOK_TEST_NAME"  ? &facebookTestName
                        : name == "FACEBOOK_TEST_EMAIL" ? &facebookTestEmail
                        : name == "APPSFLYER_DEV_KEY"   ? &appsFlyerDevKey
                        : name == "HOW_TO_VIDEO_ID"     ? &howToVideoId
                        : name == "REVIEW_URL"          ? &reviewUrl
                        : name == "BROWSER"             ? &browserProgram
                                                        : nullptr;
    if (text) *text = value;
    return {};
}

std::string ServiceSettings::Configure(const std::vector<std::string>& overrides,
                                       const EnvironmentLookup& environment) {
    for (std::string_view name : SettingNames) {
        std::optional<std::string> value = environment("QUILLA_" + std::string(name));
        // An empty variable counts as unset and keeps the default, whereas an override such as
        // "BROWSER=" does store the empty text.
        if (!value || value->empty()) continue;
        if (std::string error = Apply(name, *value); !error.empty()) return error;
    }
    for (const std::string& entry : overrides) {
        // Splitting at the first equals sign lets a value contain more of them, as an address with
        // a query does.
        std::size_t equals = entry.find('=');
        if (equals == std::string::npos) continue;
        std::string_view name = std::string_view(entry).substr(0, equals);
        if (std::find(SettingNames.begin(), SettingNames.end(), name) == SettingNames.end()) continue;
        if (std::string error = Apply(name, entry.substr(equals + 1)); !error.empty()) return error;
    }
    return {};
}
