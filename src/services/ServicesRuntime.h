#pragma once

#include "services/AnalyticsRecorder.h"
#include "services/AppsFlyerObject.h"
#include "services/FacebookIntegration.h"
#include "services/FireBaseAnalyticsIntegration.h"
#include "services/ServiceSettings.h"
#include "services/WebServices.h"

#include <filesystem>
#include <memory>

namespace platform {
class Engine;
}

// The services that serve the whole run, started in dependency order after the game manager and stopped
// in reverse before the engine goes: the web client, the analytics record, Firebase, AppsFlyer and
// Facebook. Each registers its own instance and hooks.
class ServicesRuntime {
public:
    ServicesRuntime(platform::Engine& engine, ServiceSettings settings, const std::filesystem::path& dataFolder);
    ~ServicesRuntime();
    ServicesRuntime(const ServicesRuntime&) = delete;
    ServicesRuntime& operator=(const ServicesRuntime&) = delete;

    WebServices& Web() { return *web_; }
    AnalyticsRecorder& Recorder() { return *recorder_; }
    FireBaseAnalyticsIntegration& Analytics() { return *analytics_; }
    AppsFlyerObject& Attribution() { return *attribution_; }
    FacebookIntegration& Facebook() { return *facebook_; }

    // The provider the settings name: the back end's identity page, or the fixed test profile.
    static std::unique_ptr<platform::FacebookSdk> MakeFacebookSdk(platform::Engine& engine, WebServices& web,
                                                                  const ServiceSettings& settings,
                                                                  const std::filesystem::path& dataFolder);

private:
    std::unique_ptr<WebServices> web_;
    std::unique_ptr<AnalyticsRecorder> recorder_;
    std::unique_ptr<FireBaseAnalyticsIntegration> analytics_;
    std::unique_ptr<AppsFlyerObject> attribution_;
    std::unique_ptr<FacebookIntegration> facebook_;
};
