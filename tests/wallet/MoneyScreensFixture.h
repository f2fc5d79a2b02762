#pragma once

#include "LoopbackServer.h"
#include "TemporaryFolder.h"
#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "core/PlayerPrefsData.h"
#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/InputField.h"
#include "platform/Log.h"
#include "platform/NetworkReachability.h"
#include "platform/Text.h"
#include "platform/ToastOverlay.h"
#include "platform/Toggle.h"
#include "platform/headless/HeadlessBackend.h"
#include "screens/MainMenuController.h"
#include "screens/ScreenComponents.h"
#include "services/ServiceComponents.h"
#include "services/WebServices.h"
#include "wallet/WalletComponents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class PreviousMatchCheckStandIn final : public platform::Component {};

class AlwaysReachable final : public platform::NetworkReachability {
public:
    bool IsReachable() const override { return true; }
};

// The main-menu scene with the game's own templates and pictures, on the headless backend's virtual clock,
// its web client pointed at a loopback server that answers each path as the test says, and a browser that
// only writes down what it was asked to open. The player is logged in with a custom account. The screens of
// other parts that these screens lead to (the KYC) are the game's own.
class MoneyScreensFixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = {GameConstant::GAME_PORTAL_URL, GameConstant::BASE_URL, GameConstant::PAYMENT_BASE_URL,
                  GameConstant::PAYTM_PAYMENT_URL};
        GameConstant::GAME_PORTAL_URL = server.Address();
        GameConstant::BASE_URL = server.Address() + "/api";
        GameConstant::PAYMENT_BASE_URL = server.Address() + "/quilla/PhpApi/index.php";
        GameConstant::PAYTM_PAYMENT_URL = GameConstant::PAYMENT_BASE_URL + "/Paytm/pay_by_paytm/";

        std::string error;
        std::vector<std::filesystem::path> templates = FirstTemplateFolders();
        templates.insert(templates.end(),
                         {QUILLA_SOURCE_DIR "/assets/templates", QUILLA_GENERATED_ASSETS_DIR "/templates"});
        platform::Assets assets = platform::Assets::Load(QUILLA_GENERATED_ASSETS_DIR, templates, &error);
        ASSERT_EQ(error, "");
        engine = std::make_unique<platform::Engine>(scheduler, random, std::move(assets), backend.GetAudio());
        engine->SetBackend(&backend);
        RegisterScreenComponents(engine->Components());
        RegisterServiceComponents(engine->Components());
        RegisterWalletComponents(engine->Components());
        // The previous-match check belongs to the online match and its game server; here it does nothing.
        engine->Components().RegisterPlain<PreviousMatchCheckStandIn>("CheckPreviousGameStatus");
        ASSERT_EQ(PlayerPrefsData::Open(folder.Path()), "");
        game = std::make_unique<GlobalGameManager>(*engine);
        game->hooks.attributionEvent = [this](const std::string& name, const std::string& amount) {
            attribution.push_back(name + " " + amount);
        };
        game->hooks.analyticsEvent = [this](const std::string& name, const std::string& parameter, const std::string&,
                                            const std::string&) { analytics.push_back(name + " " + parameter); };
        LogIn();
        ServiceSettings settings;
        settings.apiTimeOutSeconds = 30;
        settings.kycApiTimeOutSeconds = 30;
        settings.networkCheckDelaySeconds = 0.05;
        settings.browserProgram = RecordingBrowser().string();
        web = std::make_unique<WebServices>(*engine, settings, std::make_unique<AlwaysReachable>(), folder.Path());
        // The main menu's start-up: maintenance, the support numbers, the version, and the stored login, whose
        // answer (the referral code shows it) reopens the main menu and must come before any test's screen.
        // The support numbers are waited for by their values, not by their request: an answer landing after
        // the test set its own numbers would overwrite them.
        Answer(RequestType::GetMaintenance, R"({"status":true,"result":[{"maintainance":"No","maintainanceMsg":""}]})");
        Answer(
            RequestType::getSupportMobile,
            platform::WriteJson({{"status", true},
                                 {"result", {{{"phone", StartUpSupport[0]}, {"supportmobile", StartUpSupport[1]}}}}}));
        Answer(RequestType::GetGameVersion,
               platform::WriteJson({{"status", true}, {"result", {{{"version", GameConstant::GAME_VERSION}}}}}));
        Answer(RequestType::Login, LoginAnswer("150", "350", "Pending", "500"));
        game->ToggleFirstTimeLoadBool(false);
        ASSERT_TRUE(game->LoadScene(GameScenes::MainMenu));
        ASSERT_TRUE(RunUntil([&] {
            return !HitsOf(RequestType::GetMaintenance).empty() && game->whatsMobile1 == StartUpSupport[0] &&
                   game->whatsMobile2 == StartUpSupport[1] &&
                   game->GetPlayerPersonalDetails().referralCode == "ASHA17" && MainMenuController::instance &&
                   !MainMenuController::instance->IsScreenActive(MainMenuScreens::FetchingData) &&
                   MainMenuController::instance->IsScreenActive(MainMenuScreens::MainMenu);
        }));
        Run(0.2);
        LogIn();
        startUpRequests_ = server.HitCount();
    }

    // Template folders searched before the game's own, for a test that replaces one of the game's templates.
    virtual std::vector<std::filesystem::path> FirstTemplateFolders() const { return {}; }

    void TearDown() override {
        engine->GetStage().RemoveAllScenes();
        engine->GetStage().RemoveOverlay();
        web.reset();
        game.reset();
        PlayerPrefsData::Close();
        GameConstant::GAME_PORTAL_URL = saved_[0];
        GameConstant::BASE_URL = saved_[1];
        GameConstant::PAYMENT_BASE_URL = saved_[2];
        GameConstant::PAYTM_PAYMENT_URL = saved_[3];
    }

    void LogIn() {
        PlayerPersonalDetails& player = game->GetPlayerPersonalDetails();
        player.userId = "17";
        player.userName = "Asha";
        player.mobileNo = "9876543210";
        player.password = "secret-words";
        player.loginType = LoginType::custom;
        player.coins = "500";
        player.mainWallet = "150";
        player.winWallet = "350";
        player.bonus = "0";
    }

    // ---- the back end as the test scripts it ----

    static constexpr const char* StartUpSupport[2] = {"9000000091", "9000000092"};

    // The answer to every later request of that type, and of every type sharing its address (the two
    // withdrawal requests do); a body of "" is an empty answer.
    void Answer(RequestType type, std::string body) {
        std::lock_guard lock(answersMutex_);
        answers_[PathOf(type)] = std::move(body);
    }
    static std::string PathOf(RequestType type) {
        std::string address = GameConstant::GAME_URLS(type);
        return address.substr(address.find('/', std::string("http://").size()));
    }
    // The requests of that type since the start-up of the main menu.
    std::vector<LoopbackServer::Hit> HitsOf(RequestType type) const {
        std::vector<LoopbackServer::Hit> all = server.Hits();
        std::vector<LoopbackServer::Hit> hits;
        for (std::size_t i = startUpRequests_; i < all.size(); ++i) {
            if (all[i].path == PathOf(type)) hits.push_back(all[i]);
        }
        return hits;
    }
    static platform::Json BodyOf(const LoopbackServer::Hit& hit) { return platform::ParseJson(hit.body).value; }

    static std::string LoginAnswer(const std::string& mainWallet, const std::string& winWallet,
                                   const std::string& kycStatus = "Pending", const std::string& available = "") {
        platform::Json result = {
            {"userId", "17"},          {"kycStatus", kycStatus},
            {"userName", "Asha"},      {"mainWallet", mainWallet},
            {"winWallet", winWallet},  {"emailId", "asha@example.com"},
            {"socialId", ""},          {"mobile", "9876543210"},
            {"referalCode", "ASHA17"}, {"availableBalance", available.empty() ? mainWallet : available}};
        return platform::WriteJson({{"status", true}, {"success", 1}, {"result", result}});
    }

    // ---- time ----

    void Run(double seconds) {
        for (double passed = 0; passed < seconds; passed += 1.0 / 60) scheduler.Advance(1.0 / 60);
    }
    // Frames of virtual time, letting the answers of the server's threads in between, until `done` holds.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 30) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            scheduler.Queue()->WaitForJob(std::chrono::milliseconds(2));
            scheduler.Advance(1.0 / 60);
        }
        return true;
    }
    // Until `count` requests of that type have been answered and the loading screen is gone.
    bool RunUntilAnswered(RequestType type, std::size_t count = 1) {
        return RunUntil(
            [&] { return HitsOf(type).size() >= count && !Menu().IsScreenActive(MainMenuScreens::LoadingScreen); });
    }

    // ---- the screens ----

    MainMenuController& Menu() { return *MainMenuController::instance; }
    // Opens a screen and waits until it is the one on Layer1.
    platform::Node& Open(MainMenuScreens screen) {
        Menu().ShowScreen(screen);
        EXPECT_TRUE(RunUntil([&] { return Menu().IsScreenActive(screen); })) << MainMenuScreenName(screen);
        Run(0.05);
        return Menu().GetScreen(screen)->GetNode();
    }
    platform::Node* Screen(MainMenuScreens screen) {
        ScreenScript* script = Menu().GetScreen(screen);
        return script ? &script->GetNode() : nullptr;
    }
    // The node, or (after a failure) a node of no screen, so that the test goes on to its next check.
    platform::Node& Find(MainMenuScreens screen, const std::string& path) {
        platform::Node* root = Screen(screen);
        platform::Node* node = root ? root->Find(path) : nullptr;
        if (node) return *node;
        ADD_FAILURE() << "no " << path << " on " << MainMenuScreenName(screen);
        return missing_;
    }
    // A tap on a button, once the lock of the last tap has passed.
    void Press(MainMenuScreens screen, const std::string& path) {
        Run(0.6);
        auto* button = Find(screen, path).GetComponent<platform::Button>();
        ASSERT_NE(button, nullptr) << path;
        EXPECT_TRUE(button->Click()) << path;
        Run(0.05);
    }
    void Type(MainMenuScreens screen, const std::string& path, const std::string& text) {
        auto* field = Find(screen, path).GetComponent<platform::InputField>();
        ASSERT_NE(field, nullptr) << path;
        field->SetText(text);
    }
    std::string TextOf(MainMenuScreens screen, const std::string& path) {
        auto* text = Find(screen, path).GetComponent<platform::Text>();
        return text ? text->GetText() : "<no text at " + path + ">";
    }
    bool IsActive(MainMenuScreens screen, const std::string& path) { return Find(screen, path).IsActiveSelf(); }

    // The open message pop-up's text, or "" when none is open.
    std::string MessageText() {
        platform::Node* message = Screen(MainMenuScreens::Message);
        platform::Node* text = message ? message->Find("Panel/Message") : nullptr;
        return text ? text->GetComponent<platform::Text>()->GetText() : "";
    }
    // Presses "Single/Ok", "Dual/Yes" or "Dual/No" of the open pop-up.
    void PressMessage(const std::string& button) { Press(MainMenuScreens::Message, "Panel/" + button); }
    std::string ButtonLabel(const std::string& button) {
        return TextOf(MainMenuScreens::Message, "Panel/" + button + "/Label");
    }
    std::string Toast() { return platform::ToastOverlay::CurrentText(*engine); }
    void ClearToast() {
        Run(5);
        ASSERT_EQ(Toast(), "");
    }

    // ---- the browser ----

    std::filesystem::path RecordingBrowser() {
        std::filesystem::path script = folder.Path() / "browser";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << Opened().string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }
    std::filesystem::path Opened() const { return folder.Path() / "opened.txt"; }
    // The addresses the browser was asked to open, once `expected` of them have been written down.
    std::vector<std::string> OpenedAddresses(std::size_t expected) {
        std::vector<std::string> lines;
        for (int i = 0; i < 500; ++i) {
            lines.clear();
            std::ifstream input(Opened());
            for (std::string line; std::getline(input, line);) lines.push_back(line);
            if (lines.size() >= expected) break;
            scheduler.Advance(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return lines;
    }

private:
    // Declared before the server, so that they outlive a handler still running while the server stops.
    std::mutex answersMutex_;
    std::map<std::string, std::string> answers_;

protected:
    LoopbackServer server{[this](const httplib::Request& request, httplib::Response& response, int) {
        std::string body;
        {
            std::lock_guard lock(answersMutex_);
            auto found = answers_.find(request.path);
            body = found == answers_.end() ? R"({"status":false,"success":0,"message":"not scripted"})" : found->second;
        }
        response.set_content(body, "application/json");
    }};
    platform::HeadlessBackend backend{540, 960};
    platform::Scheduler scheduler{backend.GetClock()};
    platform::Random random{1};
    std::unique_ptr<platform::Engine> engine;
    platform::TemporaryFolder folder{"money-screens"};
    std::unique_ptr<GlobalGameManager> game;
    std::unique_ptr<WebServices> web;
    std::vector<std::string> attribution;
    std::vector<std::string> analytics;

private:
    std::vector<std::string> saved_;
    std::size_t startUpRequests_ = 0;
    platform::Node missing_{"missing"};
};
