/*
 * Turns attribution events into records and passes them to the recorder. The game manager reaches
 * this object through a hook that the constructor installs and the destructor clears, so the
 * manager must exist before construction, and the recorder must outlive this object.
 */
#include "services/AppsFlyerObject.h"

#include "core/GlobalGameManager.h"
#include "platform/Log.h"
#include "services/AnalyticsRecorder.h"

#include <algorithm>
#include <cctype>

AppsFlyerObject::AppsFlyerObject(std::string devKey, AnalyticsRecorder& recorder)
    : recorder_(recorder), hasDevKey_(IsWellFormedDevKey(devKey)) {
    // An empty key counts as not configured and passes silently; only a non-empty malformed one is
    // warned about.
    if (!devKey.empty() && !hasDevKey_)
        platform::LogWarning(
            "the AppsFlyer developer key is not 22 letters and digits; attribution stays on this machine");
    if (GlobalGameManager::instance) {
        GlobalGameManager::instance->hooks.attributionEvent =
            [this](const std::string& name, const std::string& amount) { SendRichEvent(name, amount); };
    }
}

AppsFlyerObject::~AppsFlyerObject() {
    // The hook captures this object, so leaving it set would let a later event call into a
    // destroyed one.
    if (GlobalGameManager::instance) GlobalGameManager::instance->hooks.attributionEvent = nullptr;
}

bool AppsFlyerObject::IsWellFormedDevKey(const std::string& key) {
    // The unsigned char parameter matters: isalnum is undefined for negative char values.
    return key.size() == 22 &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

platform::Json AppsFlyerObject::EventRecord(const std::string& eventName, const std::string& value) {
    platform::Json values = platform::Json::object();
    values[eventName] = value;
    platform::Json record = platform::Json::object();
    record["kind"] = "attribution";
    record["event"] = eventName;
    record["values"] = std::move(values);
    return record;
}

void AppsFlyerObject::SendRichEvent(const std::string& eventName, const std::string& value) {
    platform::LogDebug("Sending start Event " + eventName);
    platform::Json record = EventRecord(eventName, value);
    platform::LogDebug("Sending start Event " + eventName);
    recorder_.Record(record);
}
