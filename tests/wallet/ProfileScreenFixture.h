#pragma once

#include "LoopbackServer.h"
#include "TemporaryFolder.h"
#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "core/PlayerPrefsData.h"
#include "platform/Button.h"
#include "platform/Engine.h"
#include "platform/InputField.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/NetworkReachability.h"
#include "platform/SceneRenderer.h"
#include "platform/Text.h"
#include "platform/headless/HeadlessBackend.h"
#include "screens/MainMenuController.h"
#include "screens/MessagePopUp.h"
#include "screens/ScreenComponents.h"
#include "screens/ScreenScript.h"
#include "services/WebServices.h"
#include "wallet/WalletComponents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The web API and the payment API as one loopback server whose answers the test sets per path ("/login",
// "/Kyc/getKyc", ...); a path without an answer is refused with HTTP 404. Every request is recorded.
class ScriptedBackEnd {
public:
    ScriptedBackEnd()
        : server_([this](const httplib::Request& request, httplib::Response& response, int) {
              Answer(request, response);
          }) {}

    std::string Address() const { return server_.Address(); }
    void Answer(const std::string& path, const platform::Json& answer) { Answer(path, platform::WriteJson(answer)); }
    void Answer(const std::string& path, std::string body) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(body);
    }
    void Forget(const std::string& path) {
        std::lock_guard lock(mutex_);
        answers_.erase(path);
    }
    // The bodies that arrived for a path, in order.
    std::vector<platform::Json> Bodies(const std::string& path) const {
        std::vector<platform::Json> bodies;
        for (const LoopbackServer::Hit& hit : server_.Hits()) {
            if (EndsWith(hit.path, path)) bodies.push_back(platform::ParseJson(hit.body).value);
        }
        return bodies;
    }
    std::size_t HitCount() const { return server_.HitCount(); }
    // Answers to `path` wait until Release (or five seconds), as a slow network would make them.
    void Hold(const std::string& path) {
        std::lock_guard lock(mutex_);
        held_.push_back(path);
    }
    void Release() { server_.Release(); }
    // Requests that wait for Release now.
    int Waiting() const { return waiting_; }

private:
    static bool EndsWith(const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
    bool IsHeld(const std::string& path) {
        std::lock_guard lock(mutex_);
        for (const std::string& held : held_) {
            if (EndsWith(path, held)) return true;
        }
        return false;
    }
    void Answer(const httplib::Request& request, httplib::Response& response) {
        if (IsHeld(request.path)) {
            ++waiting_;
            server_.Hold(5);
            --waiting_;
        }
        std::lock_guard lock(mutex_);
        for (const auto& [path, body] : answers_) {
            if (!EndsWith(request.path, path)) continue;
            bool picture = body.compare(0, 4, "\x89PNG") == 0;
            response.set_content(body, picture ? "image/png" : "application/json");
            return;
        }
        response.status = 404;
    }

    mutable std::mutex mutex_;
    std::map<std::string, std::string> answers_;
    std::vector<std::string> held_;
    std::atomic<int> waiting_ = 0;
    LoopbackServer server_;
};

class AlwaysReachable final : public platform::NetworkReachability {
public:
    bool IsReachable() const override { return true; }
};

// The main-menu scene of the game with its real templates and pictures, headless on the virtual clock, the
// stored records in a fresh folder, a logged-in custom player, and the web services pointed at a scripted
// loopback back end. Time moves only when the test runs frames.
class ProfileScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedBase_ = GameConstant::BASE_URL;
        savedPayment_ = GameConstant::PAYMENT_BASE_URL;
        GameConstant::BASE_URL = backEnd.Address() + "/api";
        GameConstant::PAYMENT_BASE_URL = backEnd.Address() + "/quilla/PhpApi/index.php";
        logSink.emplace([this](platform::LogLevel, std::string_view line) {
            std::lock_guard lock(logMutex);
            logs.emplace_back(line);
        });
        WriteStandIns();
        std::string error;
        platform::Assets assets = platform::Assets::Load(QUILLA_GENERATED_ASSETS_DIR,
                                                         {SceneTemplates(), QUILLA_SOURCE_ASSETS_DIR "/templates",
                                                          QUILLA_GENERATED_ASSETS_DIR "/templates", StandIns()},
                                                         &error);
        ASSERT_EQ(error, "");
        engine = std::make_unique<platform::Engine>(scheduler, random, std::move(assets), backend.GetAudio());
        engine->SetBackend(&backend);
        RegisterScreenComponents(engine->Components());
        RegisterWalletComponents(engine->Components());
        ASSERT_EQ(PlayerPrefsData::Open(folder.Path()), "");
        game = std::make_unique<GlobalGameManager>(*engine);
        ServiceSettings settings;
        settings.apiTimeOutSeconds = 1000;  // virtual seconds: answers come in real time
        settings.kycApiTimeOutSeconds = 1000;
        settings.browserProgram = RecordingBrowser().string();
        web = std::make_unique<WebServices>(*engine, settings, std::make_unique<AlwaysReachable>(), folder.Path());
        LogIn();
    }

    void TearDown() override {
        if (engine) engine->GetStage().RemoveAllScenes();
        if (engine) engine->GetStage().RemoveOverlay();
        web.reset();
        game.reset();
        engine.reset();
        PlayerPrefsData::Close();
        logSink.reset();
        GameConstant::BASE_URL = savedBase_;
        GameConstant::PAYMENT_BASE_URL = savedPayment_;
    }

    // The player the tests act as, stored with his session as a login leaves him.
    void LogIn() {
        backEnd.Answer(
            "/login",
            platform::Json{{"status", true}, {"success", 1}, {"result", {{"userId", "42"}, {"token", "t0k"}}}});
        bool answered = false;
        web->SendRequest(RequestType::Login, "{}", true, true,
                         [&](RequestType, const std::string&, bool, const std::string&) { answered = true; });
        ASSERT_TRUE(RunUntil([&] { return answered; }));
        ASSERT_TRUE(web->HasSession());
        PlayerPersonalDetails& player = game->GetPlayerPersonalDetails();
        player.userId = "42";
        player.userName = "Asha";
        player.emailId = "asha@example.com";
        player.mobileNo = "9000000001";
        player.password = "secret-one";
        player.isMobileVerified = true;
        game->SetPlayerPersonalDetails(player);
    }

    // The main menu, then the screen asked for, once it is open.
    void OpenMenuScreen(MainMenuScreens screen) {
        game->ToggleFirstTimeLoadBool(false);
        ASSERT_TRUE(game->LoadScene(GameScenes::MainMenu));
        Run(0.1);
        ASSERT_NE(MainMenuController::instance, nullptr);
        MainMenuController::instance->ShowScreen(screen);
        ASSERT_TRUE(RunUntil([&] { return Screen(screen) != nullptr; }));
        Run(0.1);
    }

    MainMenuController& Menu() { return *MainMenuController::instance; }
    platform::Node* Screen(MainMenuScreens screen) {
        ScreenScript* open = MainMenuController::instance ? MainMenuController::instance->GetScreen(screen) : nullptr;
        return open ? &open->GetNode() : nullptr;
    }
    // The top-most screen of the first layer, whatever it is.
    std::string Layer1Screen() {
        platform::Node* layer = Menu().LayerNode(ScreenLayers::Layer1);
        for (const auto& child : layer->Children()) {
            if (child->IsDestroying()) continue;
            if (auto* screen = child->GetComponent<ScreenScript>())
                return std::string(ScreenTypeName(screen->GetScreenType()));
        }
        return "";
    }

    // Frames of virtual time, letting in the jobs of other threads.
    void Run(double seconds) {
        for (double passed = 0; passed < seconds; passed += 1.0 / 60) scheduler.Advance(1.0 / 60);
    }
    // Frames until `done` holds; false after five real seconds.
    bool RunUntil(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            scheduler.Queue()->WaitForJob(std::chrono::milliseconds(2));
            scheduler.Advance(1.0 / 60);
        }
        return true;
    }
    // Frames until the back end has had `count` requests for `path` and the game has handled their answers.
    bool RunUntilAnswered(const std::string& path, std::size_t count = 1) {
        if (!RunUntil([&] { return backEnd.Bodies(path).size() >= count; })) return false;
        bool done = RunUntil([&] { return web->Http().InFlight() <= static_cast<std::size_t>(backEnd.Waiting()); });
        Run(0.1);
        return done;
    }

    // A press of the button at `path` under `root`, as a tap delivers it.
    void Press(platform::Node& root, const std::string& path) {
        platform::Node* node = root.Find(path);
        ASSERT_NE(node, nullptr) << path;
        auto* button = node->GetComponent<platform::Button>();
        ASSERT_NE(button, nullptr) << path;
        EXPECT_TRUE(node->IsActiveInHierarchy()) << path << " is pressed while hidden";
        EXPECT_TRUE(button->Click()) << path;
        Run(0.05);
    }
    void Type(platform::Node& root, const std::string& path, const std::string& text) {
        platform::Node* node = root.Find(path);
        ASSERT_NE(node, nullptr) << path;
        auto* field = node->GetComponent<platform::InputField>();
        ASSERT_NE(field, nullptr) << path;
        field->SetText(text);
    }
    static std::string TextAt(platform::Node& root, const std::string& path) {
        platform::Node* node = root.Find(path);
        auto* text = node ? node->GetComponent<platform::Text>() : nullptr;
        return text ? text->GetText() : "<no text at " + path + ">";
    }
    static platform::Color ColourAt(platform::Node& root, const std::string& path) {
        platform::Node* node = root.Find(path);
        auto* text = node ? node->GetComponent<platform::Text>() : nullptr;
        return text ? text->GetColor() : platform::Color{-1, -1, -1, -1};
    }
    static bool IsShown(platform::Node& root, const std::string& path) {
        platform::Node* node = root.Find(path);
        return node && node->IsActiveInHierarchy();
    }

    // The open message pop-up's text, "" when none is open.
    std::string MessageShown() {
        platform::Node* message = Screen(MainMenuScreens::Message);
        auto* popUp = message ? message->GetComponent<MessagePopUp>() : nullptr;
        return popUp ? popUp->MessageText() : "";
    }
    // Presses "ok", "yes" or "no" on the open message pop-up.
    void AnswerMessage(const std::string& button) {
        platform::Node* message = Screen(MainMenuScreens::Message);
        ASSERT_NE(message, nullptr) << "no message to answer with " << button;
        std::string path = button == "ok" ? "Panel/Single/Ok" : button == "yes" ? "Panel/Dual/Yes" : "Panel/Dual/No";
        Press(*message, path);
        Run(0.3);
    }
    // A browser that writes down each address it is asked to open, one a line.
    std::filesystem::path RecordingBrowser() {
        std::filesystem::path script = folder.Path() / "browser";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (folder.Path() / "opened.txt").string()
                              << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }
    // The addresses opened so far, once `count` of them have been written down (or after five seconds).
    std::vector<std::string> OpenedAddresses(std::size_t count) {
        std::vector<std::string> lines;
        RunUntil([&] {
            lines.clear();
            std::ifstream opened(folder.Path() / "opened.txt");
            for (std::string line; std::getline(opened, line);) lines.push_back(line);
            return lines.size() >= count;
        });
        return lines;
    }

    // With QUILLA_SCREENSHOT_DIR naming a folder, the frame as the player sees it goes there as <name>.png.
    void Screenshot(const std::string& name) {
        const char* folderName = std::getenv("QUILLA_SCREENSHOT_DIR");
        platform::Renderer* renderer = backend.GetRenderer();
        if (!folderName || !renderer) return;
        platform::RenderStage(engine->GetStage(), *renderer, scheduler.NowSeconds());
        std::string error;
        EXPECT_TRUE(renderer->SavePng(std::string(folderName) + "/" + name + ".png", error)) << error;
    }
    bool IsLoading() { return Screen(MainMenuScreens::LoadingScreen) != nullptr; }
    int LogLines(const std::string& part) {
        std::lock_guard lock(logMutex);
        int count = 0;
        for (const std::string& line : logs) count += line.find(part) != std::string::npos;
        return count;
    }

    ScriptedBackEnd backEnd;
    platform::TemporaryFolder folder{"profile"};
    platform::HeadlessBackend backend{540, 960};
    platform::Scheduler scheduler{backend.GetClock()};
    platform::Random random{3};
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<GlobalGameManager> game;
    std::unique_ptr<WebServices> web;
    std::mutex logMutex;
    std::vector<std::string> logs;
    std::optional<platform::ScopedLogSink> logSink;

private:
    std::filesystem::path StandIns() const { return folder.Path() / "stand-ins"; }
    std::filesystem::path SceneTemplates() const { return folder.Path() / "scenes"; }
    // A plain screen (its identity only) for each main-menu screen whose template the game does not have yet,
    // so that the screens under test can lead to it.
    void WriteStandIns() const {
        // The main-menu scene without its start-up, which would log in and fetch: the main menu shows at once.
        std::filesystem::path scene = SceneTemplates() / "scenes/MainMenu.json";
        std::filesystem::create_directories(scene.parent_path());
        std::ofstream(scene) << R"({"name": "MainMenuScene", "fill": true,
            "components": [{"type": "MainMenuController", "canvas": "Canvas"}, {"type": "SoundManager"},
                           {"type": "BackButtonHandller"}],
            "children": [{"name": "Canvas", "fill": true, "children": [
                {"name": "Layer1", "fill": true}, {"name": "Layer2", "fill": true},
                {"name": "Layer3", "fill": true}, {"name": "Layer4", "fill": true}]}]})";
        for (int value = 0; value < MainMenuScreenCount; ++value) {
            auto screen = static_cast<MainMenuScreens>(value);
            std::string name = MainMenuController::ScreenTemplate(screen) + ".json";
            if (std::filesystem::exists(std::filesystem::path(QUILLA_SOURCE_ASSETS_DIR "/templates") / name)) continue;
            std::filesystem::path file = StandIns() / name;
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file) << R"({"name": ")" << MainMenuScreenName(screen)
                                << R"(", "fill": true, "components": [{"type": "ScreenScript", "screenCategory": )"
                                << R"("MainMenu", "mainMenuScreen": ")" << MainMenuScreenName(screen) << R"("}]})";
        }
    }

    std::string savedBase_;
    std::string savedPayment_;
};
