#pragma once

#include "FrameLoop.h"
#include "LoopbackServer.h"
#include "TemporaryFolder.h"
#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "core/PlayerPrefsData.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/NetworkReachability.h"
#include "services/WebServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The network as the test says it is.
class FakeReachability final : public platform::NetworkReachability {
public:
    explicit FakeReachability(std::shared_ptr<std::atomic<bool>> reachable) : reachable_(std::move(reachable)) {}
    bool IsReachable() const override { return *reachable_; }

private:
    std::shared_ptr<std::atomic<bool>> reachable_;
};

// What the response callbacks received.
struct Outcomes {
    struct Outcome {
        RequestType type;
        std::string response;
        bool isShowErrorMessage;
        std::string error;
    };
    std::vector<Outcome> received;

    ResponseCallback Callback() {
        return [this](RequestType type, const std::string& response, bool show, const std::string& error) {
            received.push_back({type, response, show, error});
        };
    }
};

// A real-time engine (answers come from real threads) with WebServices pointed at a loopback server. Tests
// of time-outs and retries use attempts of a quarter second (FastSettings), so they take no longer than
// that; the others leave five seconds, so that a slow build (ThreadSanitizer) never turns answers into
// time-outs.
class ServicesFixture : public ::testing::Test {
protected:
    static constexpr double AttemptSeconds = 0.25;

    void SetUp() override {
        savedBase_ = GameConstant::BASE_URL;
        savedPayment_ = GameConstant::PAYMENT_BASE_URL;
        savedPortal_ = GameConstant::GAME_PORTAL_URL;
    }
    void TearDown() override {
        web.reset();
        manager.reset();
        if (PlayerPrefsData::IsOpen()) PlayerPrefsData::Close();
        GameConstant::BASE_URL = savedBase_;
        GameConstant::PAYMENT_BASE_URL = savedPayment_;
        GameConstant::GAME_PORTAL_URL = savedPortal_;
    }

    static ServiceSettings PatientSettings() {
        ServiceSettings settings;
        settings.apiTimeOutSeconds = 5;
        settings.kycApiTimeOutSeconds = 5;
        settings.networkCheckDelaySeconds = 0.05;
        settings.pictureTimeLimitSeconds = 5;
        return settings;
    }
    static ServiceSettings FastSettings() {
        ServiceSettings settings = PatientSettings();
        settings.apiTimeOutSeconds = AttemptSeconds;
        settings.kycApiTimeOutSeconds = AttemptSeconds;
        return settings;
    }

    void StartWeb(ServiceSettings settings = PatientSettings()) {
        web.reset();
        web = std::make_unique<WebServices>(engine, std::move(settings), std::make_unique<FakeReachability>(reachable),
                                            folder.Path());
    }

    // The stored records and the game manager beside the web client, as in the running game.
    void OpenGame() {
        ASSERT_EQ(PlayerPrefsData::Open(folder.Path()), "");
        manager = std::make_unique<GlobalGameManager>(engine);
    }

    // Sends one request and waits for its outcome (an empty one, with the failure noted, if none comes).
    Outcomes::Outcome SendAndWait(RequestType type, const std::string& body, bool isShowErrorMessage = true) {
        Outcomes outcomes;
        web->SendRequest(type, body, isShowErrorMessage, true, outcomes.Callback());
        bool answered = RunUntil([&] { return !outcomes.received.empty(); }, 30);
        EXPECT_TRUE(answered) << "no outcome for " << RequestTypeName(type);
        return answered ? outcomes.received[0] : Outcomes::Outcome{type, "", isShowErrorMessage, "no outcome"};
    }

    void PointAt(const std::string& address) {
        GameConstant::GAME_PORTAL_URL = address;
        GameConstant::BASE_URL = address + "/api";
        GameConstant::PAYMENT_BASE_URL = address + "/quilla/PhpApi/index.php";
    }

    // Runs frames until `done` holds or the real time runs out; true when it held.
    bool RunUntil(const std::function<bool()>& done, double seconds = 5) {
        return testsupport::RunFramesUntil(scheduler, done,
                                           std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    }
    void RunFor(double seconds) {
        RunUntil([] { return false; }, seconds);
    }

    platform::RealClock clock;
    platform::Scheduler scheduler{clock};
    platform::Random random{1};
    platform::RecordedAudio audio;
    platform::Engine engine{scheduler, random, platform::Assets{}, audio};
    platform::TemporaryFolder folder{"services"};
    std::shared_ptr<std::atomic<bool>> reachable = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<GlobalGameManager> manager;
    std::unique_ptr<WebServices> web;

private:
    std::string savedBase_;
    std::string savedPayment_;
    std::string savedPortal_;
};
