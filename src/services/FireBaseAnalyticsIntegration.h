#pragma once

#include "platform/Json.h"
#include "platform/Scheduler.h"

#include <memory>
#include <string>

class AnalyticsRecorder;

// "Param_1" to "Param_10" of an analytics event, empty unless given.
struct AnalyticsEventParams {
    std::string Param_1 = {}, Param_2 = {}, Param_3 = {}, Param_4 = {}, Param_5 = {};
    std::string Param_6 = {}, Param_7 = {}, Param_8 = {}, Param_9 = {}, Param_10 = {};
};

// Usage analytics: named events about screens and matches, each with the same fourteen parameters, and the
// push-message topic the device subscribes to. On this system the events are recorded by the
// AnalyticsRecorder (a JSON line, and the back end). Events logged before the start-up check has
// completed, or when it failed, are dropped, not queued:
//
//     if (auto* analytics = FireBaseAnalyticsIntegration::SharedInstance())
//         analytics->LogEvent("PracticeMode", FireBaseAnalyticsIntegration::Comp_play_End, {.Param_6 = "win"}, 1);
class FireBaseAnalyticsIntegration {
public:
    static constexpr const char* gameLaunch = "gameLaunch";
    static constexpr const char* Login = "Login";
    static constexpr const char* Register = "Register";
    static constexpr const char* Main_Menu = "Main_Menu";
    static constexpr const char* Comp_play_start = "PlayPracticeMode";
    static constexpr const char* Comp_play_End = "PracticeModeEnd";
    static constexpr const char* Online_Multiplayer_Start = "OnlineMultiplayer_Start";
    static constexpr const char* Online_Multiplayer_End = "OnlineMultiplayer_End";
    static constexpr const char* Share = "Share";
    static constexpr const char* With_Friends_Start = "PlayWithFriends_Start";
    static constexpr const char* With_Friends_End = "PlayWithFriends_End";
    static constexpr const char* Privacy_Policy = "Privacy_Policy";
    static constexpr const char* TC = "Terms&Conditions";
    static constexpr const char* FB_Login = "FB_Login";
    static constexpr const char* Settings = "Settings";
    static constexpr const char* Leaderboard = "Leaderboard";
    static constexpr const char* Store = "Store";
    static constexpr const char* Play_With_Friends = "Play_With_Friends";
    static constexpr const char* Online_Multiplayer = "Online_Multiplayer";
    static constexpr const char* PracticeMode = "PracticeMode";
    static constexpr const char* Profile = "PlayerProfile";

    using Params = AnalyticsEventParams;

    // Registers as the instance and starts the check; it completes on a later frame.
    FireBaseAnalyticsIntegration(platform::Scheduler& scheduler, AnalyticsRecorder& recorder);
    ~FireBaseAnalyticsIntegration();
    FireBaseAnalyticsIntegration(const FireBaseAnalyticsIntegration&) = delete;
    FireBaseAnalyticsIntegration& operator=(const FireBaseAnalyticsIntegration&) = delete;

    // The instance, or nullptr when the services have not been started (then nothing is logged).
    static FireBaseAnalyticsIntegration* SharedInstance() { return _instance; }

    void LogEvent(const std::string& Event, const std::string& parameter, const Params& params = {},
                  int Currency_Id = 1);
    // The record of one event as it is written.
    static platform::Json EventRecord(const std::string& Event, const std::string& parameter, const Params& params,
                                      int Currency_Id);

    bool isReady = false;
    std::string topic = "TestTopic";

private:
    void OnDependenciesChecked();
    void InitializeMessaging();

    static FireBaseAnalyticsIntegration* _instance;
    AnalyticsRecorder& recorder_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
