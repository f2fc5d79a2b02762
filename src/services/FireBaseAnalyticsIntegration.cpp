/*
 * Gates analytics events behind a start-up check and sends them to the recorder as JSON records.
 * The constructor registers the instance and posts the check to the scheduler; the check sets
 * isReady from the recorder's open error and, on success, records the topic subscription. LogEvent
 * tests that flag on each call, and the recorder must outlive this object.
 */
#include "services/FireBaseAnalyticsIntegration.h"

#include "platform/Log.h"
#include "services/AnalyticsRecorder.h"

FireBaseAnalyticsIntegration* FireBaseAnalyticsIntegration::_instance = nullptr;

FireBaseAnalyticsIntegration::FireBaseAnalyticsIntegration(platform::Scheduler& scheduler, AnalyticsRecorder& recorder)
    : recorder_(recorder) {
    _instance = this;
    // The check completes later, as the real one does: what is logged meanwhile is dropped.
    scheduler.Post([this, alive = std::weak_ptr<bool>(alive_)] {
        // The weak pointer expires with the object, so a check that the scheduler runs after
        // destruction does nothing instead of using a dangling pointer.
        if (alive.lock()) OnDependenciesChecked();
    });
}

FireBaseAnalyticsIntegration::~FireBaseAnalyticsIntegration() {
    // A newer object may have taken over the registration; destroying the older one must not clear
    // it.
    if (_instance == this) _instance = nullptr;
}

void FireBaseAnalyticsIntegration::OnDependenciesChecked() {
    // Readiness follows the recorder's file: an open error recorded at its construction turns the
    // events off, including their posts to the back end.
    isReady = recorder_.OpenError().empty();
    if (!isReady) {
        platform::LogWarning("analytics are off for this run: " + recorder_.OpenError());
        return;
    }
    InitializeMessaging();
}

void FireBaseAnalyticsIntegration::InitializeMessaging() {
    // The desktop has no push service or notification permission to ask for; the subscription is recorded.
    platform::Json record = platform::Json::object();
    record["kind"] = "messaging";
    record["event"] = "subscribe";
    record["topic"] = topic;
    // Goes to the recorder directly instead of through LogEvent, as it has its own kind and no
    // event parameters.
    recorder_.Record(record);
}

platform::Json FireBaseAnalyticsIntegration::EventRecord(const std::string& Event, const std::string& parameter,
                                                         const Params& params, int Currency_Id) {
    platform::Json parameters = platform::Json::object();
    parameters["Parameter"] = parameter;
    const std::string* texts[] = {&params.Param_1, &params.Param_2, &params.Param_3, &params.Param_4, &params.Param_5,
                                  &params.Param_6, &params.Param_7, &params.Param_8, &params.Param_9, &params.Param_10};
    // The position in the array gives the name, so index 0 becomes "Param_1" and index 9
    // "Param_10"; reordering the array would silently relabel the values. Empty texts are written
    // too, which keeps the set of parameters the same for every event.
    for (int i = 0; i < 10; ++i) parameters["Param_" + std::to_string(i + 1)] = *texts[i];
    parameters["Currency_Id"] = Currency_Id;
    // LogEvent takes no argument for these two, so each record carries them as 0.
    parameters["Currency_Value"] = 0;
    parameters["Account_Balance"] = 0;
    platform::Json record = platform::Json::object();
    record["kind"] = "analytics";
    record["event"] = Event;
    record["parameters"] = std::move(parameters);
    return record;
}

void FireBaseAnalyticsIntegration::LogEvent(const std::string& Event, const std::string& parameter,
                                            const Params& params, int Currency_Id) {
    if (!isReady) return;
    recorder_.Record(EventRecord(Event, parameter, params, Currency_Id));
}
