/*
 * Builds a complete game without a window for each wallet test and takes it apart afterwards. Game
 * time is virtual and moves only when Run or RunUntil advances the scheduler by frames of a
 * sixtieth of a second, while work on other threads and in the browser process is awaited in real
 * time. The browser is a small script that appends its arguments to a file in the temporary
 * folder, and OpenedAddresses polls that file.
 */
#pragma once

#include "CommonTemplateAssets.h"
#include "TemporaryFolder.h"
#include "core/GlobalGameManager.h"
#include "core/PlayerPrefsData.h"
#include "platform/Engine.h"
#include "platform/NetworkReachability.h"
#include "platform/headless/HeadlessBackend.h"
#include "services/WebServices.h"
#include "wallet/NativeFunctionalityIntegration.h"
#include "wallet/WalletComponents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

class Unreachable final : public platform::NetworkReachability {
public:
    bool IsReachable() const override { return false; }
};

// A headless game (virtual clock, clipboard, off-screen frames) with its stored records, the main-menu
// scene loaded from a bare test template, the web client for the settings, and a browser that only writes
// down what it was asked to open.
class WalletFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine.SetBackend(&backend);
        engine.GetAssets().AddTemplateFolder(QUILLA_WALLET_TEST_TEMPLATES);
        AddCommonTemplateAssets(engine.GetAssets());
        RegisterWalletComponents(engine.Components());
        // Open returns an error text, empty on success. A failed ASSERT here skips the test body,
        // but TearDown still runs and then resets pointers that may be null, which is harmless.
        ASSERT_EQ(PlayerPrefsData::Open(folder.Path()), "");
        manager = std::make_unique<GlobalGameManager>(engine);
        settings.browserProgram = RecordingBrowser().string();
        settings.howToVideoId = "abc123";
        settings.reviewUrl = "https://127.0.0.1:9/review";
        web = std::make_unique<WebServices>(engine, settings, std::make_unique<Unreachable>(), folder.Path());
        ASSERT_TRUE(manager->LoadScene(GameScenes::MainMenu));
        Run(0.05);
    }
    void TearDown() override {
        // Scenes and overlay go first, while the manager and the web client that their components
        // may use still exist. The records are closed last.
        engine.GetStage().RemoveAllScenes();
        engine.GetStage().RemoveOverlay();
        web.reset();
        manager.reset();
        PlayerPrefsData::Close();
    }

    // Frames of virtual time, letting jobs of other threads in between.
    void Run(double seconds) {
        // Rounds up to whole frames: Run(0.02) advances two, as 0.0167 is still below 0.02.
        for (double passed = 0; passed < seconds; passed += 1.0 / 60) scheduler.Advance(1.0 / 60);
    }
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 5) {
        // The limit is in real time because jobs on other threads do not follow the virtual clock.
        // A condition that already holds returns without advancing a frame.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            scheduler.Queue()->WaitForJob(std::chrono::milliseconds(5));
            scheduler.Advance(1.0 / 60);
        }
        return true;
    }

    std::filesystem::path RecordingBrowser() {
        std::filesystem::path script = folder.Path() / "browser";
        // The stream is a temporary, so the script is written and closed by the end of this
        // statement, before it can be started. Each argument gets a line of its own.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << Opened().string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }
    std::filesystem::path Opened() const { return folder.Path() / "opened.txt"; }
    // What the browser was asked to open, once it has written it down.
    std::string OpenedAddresses(std::size_t expectedLines) {
        auto read = [this] {
            std::ifstream input(Opened());
            std::stringstream text;
            text << input.rdbuf();
            return text.str();
        };
        // Tries for about five seconds (500 times 10 ms). Counting line ends means a half-written
        // address is not taken as complete; after the limit, whatever is there is returned.
        for (int i = 0; i < 500; ++i) {
            std::string text = read();
            if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= expectedLines) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return read();
    }

    platform::Node* Overlay(const std::string& path) {
        platform::Node* overlay = engine.GetStage().OverlayIfAny();
        // A node that is being destroyed counts as gone already.
        platform::Node* found = overlay ? overlay->Find(path) : nullptr;
        return found && !found->IsDestroying() ? found : nullptr;
    }
    platform::Node& Scene() { return *manager->CurrentSceneRoot(); }

    // The order of these members matters: the scheduler takes the backend's clock, and the engine
    // takes the scheduler, the random source and the audio. Destruction runs the other way round.
    platform::HeadlessBackend backend{216, 384};
    platform::Scheduler scheduler{backend.GetClock()};
    platform::Random random{1};
    platform::Engine engine{scheduler, random, platform::Assets{}, backend.GetAudio()};
    platform::TemporaryFolder folder{"wallet"};
    ServiceSettings settings;
    std::unique_ptr<GlobalGameManager> manager;
    std::unique_ptr<WebServices> web;
};
