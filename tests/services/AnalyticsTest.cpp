/*
 * Sends analytics and attribution events through one recorder and checks both places they end up:
 * a file of JSON lines and the back end's /api/analytics path. An event goes from LogEvent, or
 * from the game manager's sendEvents calls, to the recorder, which writes one line and posts the
 * same text. The file can be read straight after the call, but the posts arrive later, so the
 * tests wait for the hit count before they look at them. LogEvent has an effect only once the
 * scheduler has run far enough to set isReady; attribution needs no such wait.
 */
#include "ServicesFixture.h"
#include "platform/Log.h"
#include "services/AnalyticsRecorder.h"
#include "services/AppsFlyerObject.h"
#include "services/FireBaseAnalyticsIntegration.h"

#include <fstream>
#include <mutex>

namespace {

// A fixed time lets the tests compare whole lines, time stamp included.
constexpr const char* Time = "2025-01-31T09:30:00.000Z";

// A file that is missing gives an empty list, not an error, so a size check has to come before any
// index. The newline after the last record adds no empty entry.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream input(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(input, line);) lines.push_back(line);
    return lines;
}

// Analytics and attribution beside the game manager and the web client, recording to the test's folder
// with a fixed clock and posting to a loopback back end.
class AnalyticsTest : public ServicesFixture {
protected:
    // The loopback server binds its port in its constructor, so its address is known before the
    // web client starts.
    void SetUp() override {
        ServicesFixture::SetUp();
        OpenGame();
        server = std::make_unique<LoopbackServer>([](const httplib::Request&, httplib::Response& response, int) {
            response.set_content(R"({"status":true})", "application/json");
        });
        PointAt(server->Address());
        StartWeb();
        recorder = std::make_unique<AnalyticsRecorder>(folder.Path(), [] { return std::string(Time); });
    }
    // The recorder goes while the fixture's objects still exist, and the server goes last so that
    // requests still under way during the fixture's tear-down have a peer.
    void TearDown() override {
        recorder.reset();
        ServicesFixture::TearDown();
        server.reset();
    }
    std::filesystem::path File() const { return folder.Path() / "analytics.jsonl"; }

    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<AnalyticsRecorder> recorder;
};

TEST_F(AnalyticsTest, EveryEventCarriesTheFourteenParametersInOrder) {
    FireBaseAnalyticsIntegration analytics(scheduler, *recorder);
    ASSERT_TRUE(RunUntil([&] { return analytics.isReady; }));
    analytics.LogEvent(FireBaseAnalyticsIntegration::PracticeMode, FireBaseAnalyticsIntegration::Comp_play_End,
                       {.Param_6 = "win"}, 1);
    // Members left out of the braces keep their defaults, which the file shows as empty texts. The
    // trailing 1 becomes Currency_Id, while Currency_Value and Account_Balance stay 0.
    analytics.LogEvent(FireBaseAnalyticsIntegration::Online_Multiplayer,
                       FireBaseAnalyticsIntegration::Online_Multiplayer_End, {.Param_6 = "lose", .Param_10 = "source"},
                       1);
    std::vector<std::string> lines = Lines(File());
    ASSERT_EQ(lines.size(), 3u);
    // Start-up itself writes the first line, the topic subscription, so two logged events make
    // three lines.
    EXPECT_EQ(lines[0],
              R"({"time":"2025-01-31T09:30:00.000Z","kind":"messaging","event":"subscribe","topic":"TestTopic"})");
    EXPECT_EQ(
        lines[1],
        R"({"time":"2025-01-31T09:30:00.000Z","kind":"analytics","event":"PracticeMode","parameters":{"Parameter":"PracticeModeEnd",)"
        R"("Param_1":"","Param_2":"","Param_3":"","Param_4":"","Param_5":"","Param_6":"win","Param_7":"","Param_8":"","Param_9":"",)"
        R"("Param_10":"","Currency_Id":1,"Currency_Value":0,"Account_Balance":0}})");
    EXPECT_NE(lines[2].find(R"("event":"Online_Multiplayer","parameters":{"Parameter":"OnlineMultiplayer_End")"),
              std::string::npos);
    EXPECT_NE(lines[2].find(R"("Param_6":"lose")"), std::string::npos);
    EXPECT_NE(lines[2].find(R"("Param_10":"source")"), std::string::npos);

    ASSERT_TRUE(RunUntil([&] { return server->HitCount() == 3; }));
    std::vector<std::string> posted;
    for (const auto& hit : server->Hits()) {
        EXPECT_EQ(hit.path, "/api/analytics");
        posted.push_back(hit.body);
    }
    // Posts may arrive in any order, so both sides are sorted before comparing. This must follow
    // the checks by index above, because it reorders the lines.
    std::sort(posted.begin(), posted.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(posted, lines) << "the back end gets the lines as written";
}

TEST_F(AnalyticsTest, EventsBeforeTheStartUpCheckAreDroppedNotQueued) {
    FireBaseAnalyticsIntegration analytics(scheduler, *recorder);
    EXPECT_EQ(FireBaseAnalyticsIntegration::SharedInstance(), &analytics);
    analytics.LogEvent(FireBaseAnalyticsIntegration::Main_Menu, FireBaseAnalyticsIntegration::Main_Menu);
    EXPECT_FALSE(analytics.isReady);
    ASSERT_TRUE(RunUntil([&] { return analytics.isReady; }));
    analytics.LogEvent(FireBaseAnalyticsIntegration::Settings, FireBaseAnalyticsIntegration::TC);
    // Two lines are the subscription and the Settings event; a queued Main_Menu event would have
    // made a third.
    std::vector<std::string> lines = Lines(File());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find(R"("event":"Settings","parameters":{"Parameter":"Terms&Conditions")"), std::string::npos);
}

TEST_F(AnalyticsTest, AttributionEventsOfTheGameManagerAreRecordedAndPosted) {
    std::mutex mutex;
    std::vector<std::string> debug;
    // The lock is there because log lines may come from other threads than the test's. The sink is
    // declared after the list and the mutex, so it is gone before they are.
    platform::ScopedLogSink sink([&](platform::LogLevel level, std::string_view line) {
        std::lock_guard lock(mutex);
        if (level == platform::LogLevel::Debug) debug.emplace_back(line);
    });
    // Nothing below calls this object directly: it picks up the manager's events by itself once
    // constructed.
    AppsFlyerObject attribution("", *recorder);
    manager->sendEvents("af_registration");
    manager->sendEventsMoney("af_MoneyLoadSuccess", "150");
    std::vector<std::string> lines = Lines(File());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(
        lines[0],
        R"({"time":"2025-01-31T09:30:00.000Z","kind":"attribution","event":"af_registration","values":{"af_registration":""}})");
    EXPECT_EQ(
        lines[1],
        R"({"time":"2025-01-31T09:30:00.000Z","kind":"attribution","event":"af_MoneyLoadSuccess","values":{"af_MoneyLoadSuccess":"150"}})");
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(std::count(debug.begin(), debug.end(), "Sending start Event af_registration"), 2);
    }
    ASSERT_TRUE(RunUntil([&] { return server->HitCount() == 2; }));
    std::vector<std::string> posted{server->Hits()[0].body, server->Hits()[1].body};
    EXPECT_TRUE(std::find(posted.begin(), posted.end(), lines[1]) != posted.end());
}

TEST_F(AnalyticsTest, AFileThatCannotBeWrittenTurnsAnalyticsOffButNothingFails) {
    // The parent folder does not exist, so the file cannot be opened; the recorder keeps the
    // reason in OpenError instead of throwing.
    recorder = std::make_unique<AnalyticsRecorder>(folder.Path() / "missing" / "folder");
    EXPECT_NE(recorder->OpenError(), "");
    FireBaseAnalyticsIntegration analytics(scheduler, *recorder);
    RunFor(0.05);
    EXPECT_FALSE(analytics.isReady);
    analytics.LogEvent(FireBaseAnalyticsIntegration::Leaderboard, FireBaseAnalyticsIntegration::Leaderboard);
    AppsFlyerObject attribution("", *recorder);
    manager->sendEvents("af_game_installation");
    ASSERT_TRUE(RunUntil([&] { return server->HitCount() == 1; })) << "the back end still hears of attribution";
    EXPECT_NE(server->Hits()[0].body.find(R"("event":"af_game_installation")"), std::string::npos);
}

TEST(AppsFlyerKeyTest, DeveloperKeyIsTwentyTwoLettersAndDigits) {
    EXPECT_TRUE(AppsFlyerObject::IsWellFormedDevKey("abcdefghijABCDEFGHIJ12"));
    // 21 characters are one too few; the next key has the right length, 22, but ends in a hyphen.
    EXPECT_FALSE(AppsFlyerObject::IsWellFormedDevKey("abcdefghijABCDEFGHIJ1"));
    EXPECT_FALSE(AppsFlyerObject::IsWellFormedDevKey("abcdefghijABCDEFGHIJ1-"));
    EXPECT_FALSE(AppsFlyerObject::IsWellFormedDevKey(""));
}

}  // namespace
