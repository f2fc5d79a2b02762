/*
 * Builds the long-lived services and links them to each other and to the game manager. Analytics
 * and attribution write to one shared recorder, and the identity provider is handed the web
 * client's HTTP side, so the web client and the recorder are built first and destroyed last. Game
 * events reach analytics through a hook that is set at the end of construction and cleared at the
 * start of destruction.
 */
#include "services/ServicesRuntime.h"

#include "core/GlobalGameManager.h"
#include "platform/DevIdentityFacebookSdk.h"
#include "platform/Engine.h"
#include "platform/TestProfileFacebookSdk.h"

ServicesRuntime::ServicesRuntime(platform::Engine& engine, ServiceSettings settings,
                                 const std::filesystem::path& dataFolder) {
    web_ = std::make_unique<WebServices>(engine, settings, WebServices::DefaultReachability(), dataFolder);
    recorder_ = std::make_unique<AnalyticsRecorder>(dataFolder);
    analytics_ = std::make_unique<FireBaseAnalyticsIntegration>(engine.GetScheduler(), *recorder_);
    attribution_ = std::make_unique<AppsFlyerObject>(settings.appsFlyerDevKey, *recorder_);
    facebook_ =
        std::make_unique<FacebookIntegration>(engine, MakeFacebookSdk(engine, *web_, settings, dataFolder), settings);
    // The hook captures this object, so it must not outlive it. The game manager has to exist by
    // now, or its events are not connected.
    if (GlobalGameManager::instance) {
        GlobalGameManager::instance->hooks.analyticsEvent = [this](const std::string& event,
                                                                   const std::string& parameter,
                                                                   const std::string& sixth, const std::string& tenth) {
            FireBaseAnalyticsIntegration::Params params;
            params.Param_6 = sixth;
            params.Param_10 = tenth;
            analytics_->LogEvent(event, parameter, params, 1);
        };
    }
}

ServicesRuntime::~ServicesRuntime() {
    // Goes first, because the hook calls through analytics_, which is destroyed below.
    if (GlobalGameManager::instance) GlobalGameManager::instance->hooks.analyticsEvent = nullptr;
    facebook_.reset();
    attribution_.reset();
    analytics_.reset();
    recorder_.reset();
    web_.reset();
}

std::unique_ptr<platform::FacebookSdk> ServicesRuntime::MakeFacebookSdk(platform::Engine& engine, WebServices& web,
                                                                        const ServiceSettings& settings,
                                                                        const std::filesystem::path& dataFolder) {
    // The test provider needs neither the web client nor the data folder; its token carries the
    // same id as the profile.
    if (settings.facebookProvider == "test") {
        platform::FacebookProfile profile{"test-profile", settings.facebookTestName, settings.facebookTestEmail, ""};
        return std::make_unique<platform::TestProfileFacebookSdk>(engine.GetScheduler(), profile,
                                                                  platform::FacebookAccessToken{profile.id, "", 0});
    }
    return std::make_unique<platform::DevIdentityFacebookSdk>(engine, web.Http(), ServiceSettings::IdentityAddress(),
                                                              dataFolder);
}
