#pragma once

#include "platform/FacebookSdk.h"
#include "platform/HttpMessage.h"
#include "platform/Node.h"
#include "platform/Picture.h"
#include "services/ServiceSettings.h"

#include <memory>
#include <string>

namespace platform {
class Engine;
}

// Keeps Facebook alive for the whole run: initialises the SDK once and reports the app's activation, and
// offers the link share, the log-out and the two picture downloads. The first object made is the shared
// one; a later one stays inert (its SDK is never started) and may simply be dropped. The sign-in itself is
// the registration screens' (through Sdk()).
class FacebookIntegration {
public:
    static FacebookIntegration* SharedInstance;

    FacebookIntegration(platform::Engine& engine, std::unique_ptr<platform::FacebookSdk> sdk,
                        const ServiceSettings& settings);
    ~FacebookIntegration();
    FacebookIntegration(const FacebookIntegration&) = delete;
    FacebookIntegration& operator=(const FacebookIntegration&) = delete;

    bool IsSharedInstance() const { return SharedInstance == this; }
    platform::FacebookSdk& Sdk() { return *sdk_; }
    // False while a Facebook view covers the game.
    bool IsGameShown() const { return isGameShown_; }

    // Downloads the token owner's Graph picture (the token goes in a header, never in the address); the
    // picture is not kept.
    void saveProfileFBPic(const platform::FacebookAccessToken& token);
    // Downloads the Graph picture of the id stored under "fbemail" as "facebook_profile"; not kept.
    void FBLoadPic();
    const std::string& getUserID() const { return userID; }
    void shareLinkFB();
    // Only with network and a Facebook sign-in: logs out and stores "isLoginWithFacebook" = 0.
    void Logout();

    std::string userID;
    platform::RoutineId profileCoroutine = 0;

private:
    void Start();
    void OnHideUnity(bool isGameShown);
    platform::Routine DownloadPicture(platform::HttpRequest request, std::string name);

    platform::Engine& engine_;
    std::unique_ptr<platform::FacebookSdk> sdk_;
    std::string graphUrl_;
    std::string shareLink_;
    bool isGameShown_ = true;
    std::unique_ptr<platform::Node> owner_;  // the downloads are its routines
};
