#pragma once

#include "TemporaryFolder.h"
#include "core/GlobalGameManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessBackend.h"
#include "screens/InGameUiManager.h"
#include "screens/MainMenuController.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A headless engine with the game's pictures and sounds, the preference store in a fresh folder, the global
// game manager, and a template folder of its own: the presentation layer's real scenes and screens, copied,
// and a plain stand-in (identity only) for every screen that later parts of the game provide. A match scene
// stand-in carries the real match UI over a board with two token colliders ("Board/TokenA" at (-200, 0),
// "Board/TokenB" at (200, 0), radius 40) and a square tagged "Board" at (0, 300).
class ScreenSceneFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Before a scene opens: replaces a template's text, or removes the template.
    void WriteTemplate(const std::string& name, const std::string& json);
    void RemoveTemplate(const std::string& name);

    // The main-menu scene after start-up; without the splash, the main menu is open and started at once.
    MainMenuController& OpenMainMenu(bool withSplash = false);
    InGameUiManager& OpenMatch(GameMode mode = GameMode::OFFLINE);
    void Advance(double seconds) { engine->GetScheduler().Advance(seconds); }

    // Log lines so far that contain the text.
    int LogLines(const std::string& text) const;
    const std::vector<std::string>& Played() const { return backend->GetAudio().Played(); }
    int PlayedCount(const std::string& entry) const;

    // The names of the screens of a layer, in child order, those closing at the end of this frame left out.
    std::vector<std::string> ScreensIn(ScreenManager& manager, ScreenLayers layer) const;

    std::optional<platform::TemporaryFolder> folder;
    std::unique_ptr<platform::HeadlessBackend> backend;
    std::unique_ptr<platform::Scheduler> scheduler;
    std::unique_ptr<platform::Random> random;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<GlobalGameManager> game;
    std::vector<std::string> logs;
    std::optional<platform::ScopedLogSink> logSink;

private:
    void CopyRealTemplates() const;
    void WriteStandIns() const;
    std::filesystem::path Templates() const { return folder->Path() / "templates"; }
};
