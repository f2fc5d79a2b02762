#pragma once

#include "platform/Json.h"

#include <string>

class AnalyticsRecorder;

// Attribution: the install, registration and deposit events that GlobalGameManager::sendEvents and
// sendEventsMoney report, each an event name with a one-entry map of texts. Started with the developer key
// (a setting of 22 letters and digits); without a well-formed key the events are still recorded here, and
// only the outside service is left out. Installs the game manager's attributionEvent hook.
class AppsFlyerObject {
public:
    AppsFlyerObject(std::string devKey, AnalyticsRecorder& recorder);
    ~AppsFlyerObject();
    AppsFlyerObject(const AppsFlyerObject&) = delete;
    AppsFlyerObject& operator=(const AppsFlyerObject&) = delete;

    // { name: value } for the event `name`.
    void SendRichEvent(const std::string& eventName, const std::string& value);
    static platform::Json EventRecord(const std::string& eventName, const std::string& value);
    static bool IsWellFormedDevKey(const std::string& key);
    bool HasDevKey() const { return hasDevKey_; }

private:
    AnalyticsRecorder& recorder_;
    bool hasDevKey_;
};
