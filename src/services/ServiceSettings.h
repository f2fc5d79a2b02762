#pragma once

#include "core/GameConstant.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The deployment choices of the web client, Facebook, analytics and the native features: time-outs, outside
// accounts (never in the code: an empty key means the service is not configured) and the addresses the
// player is sent to. Each can be given as QUILLA_<NAME> in the environment or as NAME=VALUE; addresses left
// empty follow the game portal of GameConstant.
struct ServiceSettings {
    double apiTimeOutSeconds = GameConstant::API_TIME_OUT_LIMIT;  // one attempt of a request
    double kycApiTimeOutSeconds = 200;                            // one attempt of the two KYC requests
    double networkCheckDelaySeconds = GameConstant::NETWORK_CHECK_DELAY;
    double pictureTimeLimitSeconds = 120;  // a whole picture download
    std::size_t maxAnswerBytes = 16 * 1024 * 1024;

    std::string facebookProvider = "identity";  // "identity": the back end's identity page; "test": a fixed profile
    std::string facebookAppId;
    std::string facebookGraphUrl;   // the Graph API's base address; empty: no Graph pictures
    std::string facebookShareLink;  // empty: the game portal
    std::string facebookTestName = "Test Player";
    std::string facebookTestEmail = "test.player@example.com";
    std::string appsFlyerDevKey;  // 22 letters and digits; empty: attribution stays on this machine
    std::string howToVideoId;     // the how-to video on YouTube; empty: none
    bool rateAppEnabled = true;
    std::string reviewUrl;  // where "Rate now" leads; empty: the game portal
    std::string browserProgram = "xdg-open";

    using EnvironmentLookup = GameConstant::EnvironmentLookup;
    // Environment first, then the overrides. Names these settings do not know are left alone (they are
    // GameConstant's); a known name with a bad value is an error text.
    std::string Configure(const std::vector<std::string>& overrides, const EnvironmentLookup& environment);
    static std::vector<std::string> Names();

    std::string ShareLink() const {
        return facebookShareLink.empty() ? GameConstant::GAME_PORTAL_URL : facebookShareLink;
    }
    std::string ReviewAddress() const { return reviewUrl.empty() ? GameConstant::GAME_PORTAL_URL : reviewUrl; }
    // The back end's development identity page.
    static std::string IdentityAddress() { return GameConstant::GAME_PORTAL_URL + "/dev/identity"; }

private:
    [[nodiscard]] std::string Apply(std::string_view name, const std::string& value);
};
