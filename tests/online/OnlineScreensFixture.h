#pragma once

#include "FakeGameServer.h"
#include "MatchEnvironment.h"
#include "TemporaryFolder.h"
#include "core/GlobalGameManager.h"
#include "online/CheckPreviousGameStatus.h"
#include "online/OnlineComponents.h"
#include "online/SocketController.h"
#include "platform/Button.h"
#include "platform/InputField.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "screens/InGameUiManager.h"
#include "screens/MainMenuController.h"
#include "screens/MessagePopUp.h"
#include "screens/ScreenScript.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

// The game's real scenes, screens and components on the virtual clock, with two stand-ins: the web client,
// whose requests the test answers itself, and the game server behind the match's connection (`server`) and
// the main menu's previous-match check (`checkServer`). The main menu's start-up is left out, so the menu
// shows at once, for a logged-in player "7" with a balance of 100.
class OnlineScreensFixture : public ::testing::Test {
protected:
    struct Request {
        RequestType type;
        std::string body;
        ResponseCallback callback;
    };
    class StartUpStandIn : public platform::Component {};

    void SetUp() override {
        ASSERT_EQ(environment.Error(), "");
        GlobalGameManager::isPreviousMatchTableFound = false;
        logSink.emplace([this](platform::LogLevel, std::string_view line) { logs.emplace_back(line); });
        platform::ComponentRegistry& registry = environment.Engine().Components();
        registry.RegisterPlain<StartUpStandIn>("MainMenuStartUp");
        OnlineServices services;
        services.sendRequest = [this](RequestType type, const std::string& body, bool, bool,
                                      ResponseCallback callback) {
            requests.push_back({type, body, std::move(callback)});
        };
        services.shareRoomCode = [this](const std::string& code) { shared.push_back(code); };
        CheckPreviousGameStatus::Dependencies check;
        check.createClient = checkServer.Factory();
        RegisterOnlineComponents(registry, services, check);
        SocketController::Dependencies match;
        match.createClient = server.Factory();
        SocketController::Register(registry, match);
        PlayerPersonalDetails& player = Game().GetPlayerPersonalDetails();
        player.userId = "7";
        player.userName = "Asha";
        player.coins = "100";
        Game().ToggleFirstTimeLoadBool(false);
    }
    void TearDown() override { GlobalGameManager::isPreviousMatchTableFound = false; }

    GlobalGameManager& Game() { return environment.Game(); }
    MatchDetails& Match() { return Game().GetMatchDetails(); }
    void Advance(double seconds) { environment.Scheduler().Advance(seconds); }

    void OpenMainMenu() {
        ASSERT_TRUE(Game().LoadScene(GameScenes::MainMenu));
        Advance(0.1);
        ASSERT_NE(MainMenuController::instance, nullptr);
    }
    // The match scene as the selection screen leaves it, in the mode asked for.
    void OpenMatch(GameMode mode) {
        Match().gameMode = mode;
        ASSERT_TRUE(Game().LoadScene(GameScenes::InGame));
        Advance(0.1);
        ASSERT_NE(InGameUiManager::instance, nullptr);
    }

    platform::Node* MenuScreen(MainMenuScreens screen) {
        ScreenScript* open = MainMenuController::instance ? MainMenuController::instance->GetScreen(screen) : nullptr;
        return open ? &open->GetNode() : nullptr;
    }
    platform::Node* MatchScreen(InGameScreens screen) {
        ScreenScript* open = InGameUiManager::instance ? InGameUiManager::instance->GetScreen(screen) : nullptr;
        return open ? &open->GetNode() : nullptr;
    }
    static std::string TextAt(platform::Node* root, const std::string& path) {
        platform::Node* node = root ? root->Find(path) : nullptr;
        platform::Text* text = node ? node->GetComponent<platform::Text>() : nullptr;
        return text ? text->GetText() : "<no text at " + path + ">";
    }
    static bool ShownAt(platform::Node* root, const std::string& path) {
        platform::Node* node = root ? root->Find(path) : nullptr;
        return node && node->IsActiveInHierarchy();
    }
    // A tap on the button as the player makes it; false when there is none or it cannot be pressed. The
    // screens' button lock is left to run out first.
    bool Tap(platform::Node* root, const std::string& path) {
        platform::Node* node = root ? root->Find(path) : nullptr;
        platform::Button* button = node ? node->GetComponent<platform::Button>() : nullptr;
        if (!button || !node->IsActiveInHierarchy()) return false;
        Advance(0.6);
        bool clicked = button->Click();
        Advance(0.6);
        return clicked;
    }
    // The open pop-up of the scene, or nullptr.
    MessagePopUp* PopUp() {
        platform::Node* node = Game().GetSceneName() == GameScenes::MainMenu ? MenuScreen(MainMenuScreens::Message)
                                                                             : MatchScreen(InGameScreens::Message);
        return node ? node->GetComponent<MessagePopUp>() : nullptr;
    }
    std::string PopUpText() {
        MessagePopUp* popUp = PopUp();
        return popUp ? popUp->MessageText() : "";
    }
    // Answers the oldest unanswered web request.
    void Answer(const std::string& response, const std::string& error = "") {
        ASSERT_FALSE(requests.empty());
        Request request = std::move(requests.front());
        requests.erase(requests.begin());
        request.callback(request.type, response, true, error);
        Advance(0.1);
    }
    // The emitted events of the match's connection since the last call, without their time stamps and without
    // the client seed the game draws for each match, which is kept in `clientSeedsSent`.
    std::vector<std::string> Emitted(FakeGameServer& from) {
        static const std::regex seed(R"(,"clientSeed":"([0-9a-f]{32})\")");
        std::vector<std::string> events;
        for (const std::string& line : from.emitted) {
            const std::string event = line.substr(line.find(' ') + 1);
            std::smatch found;
            if (std::regex_search(event, found, seed)) clientSeedsSent.push_back(found[1]);
            events.push_back(std::regex_replace(event, seed, ""));
        }
        from.emitted.clear();
        return events;
    }
    std::vector<std::string> clientSeedsSent;

    platform::TemporaryFolder folder{"online-screens"};
    MatchEnvironment environment{folder.Path()};
    FakeGameServer server{environment.Scheduler()};
    FakeGameServer checkServer{environment.Scheduler()};
    std::vector<Request> requests;
    std::vector<std::string> shared;
    std::vector<std::string> logs;
    std::optional<platform::ScopedLogSink> logSink;
};
