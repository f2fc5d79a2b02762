/*
 * Runs the game manager on a real preference store in a temporary folder and on a test engine
 * whose scheduler is advanced by hand. The manager hands out references to its live records, so
 * the tests change a record in place and then call the method that stores, uploads or resets it.
 * Calls to the outside, such as the login prompt, the upload and the logout, go through hooks that
 * the tests replace with lambdas that note the call. What reached the store is then read back
 * through PlayerPrefsData, past the manager.
 */
#include "CoreFixture.h"
#include "TestEngine.h"
#include "core/GlobalGameManager.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessBackend.h"

#include <fstream>

namespace {

class GlobalGameManagerTest : public StoreFixture {
protected:
    // A member rather than a local, so the engine outlives the managers that the tests build on
    // it.
    platform::TestEngine test;
};

TEST_F(GlobalGameManagerTest, AFreshDeviceStartsAsAGuestWithDefaultsAndWritesNothing) {
    GlobalGameManager manager(test.engine);
    EXPECT_EQ(GlobalGameManager::instance, &manager);
    EXPECT_EQ(manager.GetPlayerPersonalDetails().userName, "Guest");
    EXPECT_FALSE(manager.GetPlayerPersonalDetails().IsLoggedIn());
    EXPECT_TRUE(manager.GetSettingsData().isMusicOn);
    EXPECT_EQ(manager.GetMatchDetails().numberOfPlayers, 2);
    EXPECT_TRUE(manager.IsGameJustOpened());
    // The defaults exist in memory only: building the manager and reading its records must not
    // create any of these keys.
    for (PrefsKey key : {PrefsKey::PlayerPersonalDetails, PrefsKey::PlayerProgressData, PrefsKey::SettingsData,
                         PrefsKey::MatchDetails}) {
        EXPECT_FALSE(PlayerPrefsData::HasKey(key)) << PrefsKeyName(key);
    }
}

TEST_F(GlobalGameManagerTest, AnUnreadableRecordFallsBackAloneAndIsKeptAside) {
    Store(PrefsKey::PlayerPersonalDetails, R"({"userId":"5","userName":"Old"})");  // lacks members
    // A readable neighbour with music off, the opposite of the default, so the check below can
    // tell a loaded record from a replaced one.
    Store(PrefsKey::SettingsData, R"({"isMusicOn":false,"isSfxOn":true})");
    std::vector<std::string> warnings;
    // The sink is in place before the manager is built, so warnings logged during construction are
    // caught too.
    platform::ScopedLogSink sink([&](platform::LogLevel level, std::string_view line) {
        if (level == platform::LogLevel::Warning) warnings.emplace_back(line);
    });
    GlobalGameManager manager(test.engine);
    EXPECT_EQ(manager.GetPlayerPersonalDetails().userName, "Guest");
    EXPECT_FALSE(manager.GetSettingsData().isMusicOn);
    // The old text is kept word for word under the key with .unreadable added, while the key
    // itself now holds a guest record that reads without error.
    EXPECT_EQ(PlayerPrefsData::Store().GetString("PlayerPersonalDetails.unreadable"),
              R"({"userId":"5","userName":"Old"})");
    auto stored = PlayerPrefsData::GetPlayerPersonalDetails();
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.record->userName, "Guest");
    // Exactly one warning: the progress and match records are absent from the store, and that must
    // not be reported as unreadable.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("PlayerPersonalDetails"), std::string::npos);
}

TEST_F(GlobalGameManagerTest, CheckUserVerificationPromptsAGuestOncePerCall) {
    GlobalGameManager manager(test.engine);
    int prompts = 0;
    manager.hooks.showLoginPrompt = [&] { ++prompts; };
    EXPECT_FALSE(manager.CheckUserVerification());
    EXPECT_EQ(prompts, 1);
    // The user id alone turns the guest into a verified user; no other detail is set, and the
    // prompt count stays at 1.
    manager.SetUserId("12");
    EXPECT_TRUE(manager.CheckUserVerification());
    EXPECT_EQ(prompts, 1);
}

TEST_F(GlobalGameManagerTest, LogOutForgetsTheAccountButKeepsTheLoginTypeAndVerification) {
    GlobalGameManager manager(test.engine);
    // A reference to the manager's own record, so the checks after LogOut see the reset without
    // fetching the record again.
    PlayerPersonalDetails& details = manager.GetPlayerPersonalDetails();
    details.userId = "9";
    details.userName = "Meera";
    details.password = "pw";
    details.coins = details.winWallet = "100.00";
    details.loginType = LoginType::facebook;
    details.isMobileVerified = true;
    details.isKycApproved = true;
    manager.SetPlayerPersonalDetails(details);
    manager.GetPlayerProgressData().Counter(GameMode::ONLINE, MatchCounters::ClassicWin) = 3;
    bool facebookLoggedOut = false, sessionForgotten = false;
    manager.hooks.facebookLogOut = [&] { facebookLoggedOut = true; };
    manager.hooks.forgetSession = [&] { sessionForgotten = true; };
    manager.LogOut();
    EXPECT_EQ(details.userName, "Guest");
    EXPECT_EQ(details.coins, "000");
    EXPECT_EQ(details.winWallet, "000");
    EXPECT_EQ(details.loginType, LoginType::facebook);
    EXPECT_TRUE(details.isMobileVerified);
    EXPECT_FALSE(details.isKycApproved);
    EXPECT_EQ(manager.GetPlayerProgressData().Counter(GameMode::ONLINE, MatchCounters::ClassicWin), 0);
    EXPECT_TRUE(facebookLoggedOut);
    EXPECT_TRUE(sessionForgotten);
    // Reopening the store makes the next read come from the files, so an old password left on disk
    // would show up.
    Restart();
    EXPECT_EQ(PlayerPrefsData::GetPlayerPersonalDetails().record->password, "");
}

TEST_F(GlobalGameManagerTest, ProgressIsStoredAtOnceAndUploadedWhenAsked) {
    GlobalGameManager manager(test.engine);
    manager.SetUserId("4");
    std::vector<std::string> uploads;
    manager.hooks.uploadProgress = [&](const std::string& body) { uploads.push_back(body); };
    manager.GetPlayerProgressData().Counter(GameMode::OFFLINE, MatchCounters::ClassicWin) = 1;
    // With a null record the manager stores its own, including the win counted through the
    // reference above. The second argument decides only whether the upload hook is called.
    manager.SetPlayerProgressData(nullptr, false);
    EXPECT_TRUE(uploads.empty());
    manager.SetPlayerProgressData(nullptr, true);
    ASSERT_EQ(uploads.size(), 1u);
    platform::Json body = platform::ParseJson(uploads[0]).value;
    EXPECT_EQ(body["userId"], "4");
    // The progress travels as one text holding the stored JSON, not as a nested object, so it can
    // be compared with the store directly.
    EXPECT_EQ(body["playerProgress"], Stored(PrefsKey::PlayerProgressData));
    EXPECT_EQ(PlayerPrefsData::GetPlayerProgressData("").record->Counter(GameMode::OFFLINE, MatchCounters::ClassicWin),
              1);
}

TEST_F(GlobalGameManagerTest, LoadingASceneKeepsTheOldOneForASecond) {
    platform::TemporaryFolder templates{"scenes"};
    std::filesystem::create_directories(templates.Path() / "scenes");
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // scene is loaded from it. The name inside differs from the file's name, which shows later
    // that the content was read.
    std::ofstream(templates.Path() / "scenes" / "MainMenu.json") << R"({"name": "MainMenuScene"})";
    std::ofstream(templates.Path() / "scenes" / "InGame.json") << R"({"name": "InGameScene"})";
    test.engine.GetAssets().AddTemplateFolder(templates.Path());
    GlobalGameManager manager(test.engine);
    ASSERT_TRUE(manager.LoadScene(GameScenes::MainMenu));
    ASSERT_TRUE(manager.LoadScene(GameScenes::InGame));
    // The new scene counts as current at once, although the stage still holds both.
    EXPECT_EQ(manager.GetSceneName(), GameScenes::InGame);
    EXPECT_EQ(test.engine.GetStage().Scenes().size(), 2u);
    EXPECT_EQ(test.engine.GetStage().CurrentScene()->Name(), "InGameScene");
    test.scheduler.Advance(0.9);
    EXPECT_EQ(test.engine.GetStage().Scenes().size(), 2u);
    // 0.9 and 0.2 add up to 1.1 seconds, just past the second after which the old scene goes.
    test.scheduler.Advance(0.2);
    ASSERT_EQ(test.engine.GetStage().Scenes().size(), 1u);
    EXPECT_EQ(test.engine.GetStage().Scenes()[0]->Name(), "InGameScene");
}

// The phone's screen stays on while the game runs: from the first scene until the game quits, and not
// before a scene could be shown.
TEST_F(GlobalGameManagerTest, TheDisplayIsKeptOnFromTheFirstSceneUntilTheGameQuits) {
    platform::HeadlessBackend backend{54, 96};
    test.engine.SetBackend(&backend);
    GlobalGameManager manager(test.engine);
    // A failed start must leave the display alone; the same manager can start later, once the
    // template is there.
    EXPECT_FALSE(manager.StartRunning()) << "no main-menu template yet";
    EXPECT_FALSE(backend.IsDisplayKeptAwake());

    platform::TemporaryFolder templates{"scenes"};
    std::filesystem::create_directories(templates.Path() / "scenes");
    std::ofstream(templates.Path() / "scenes" / "MainMenu.json") << R"({"name": "MainMenuScene"})";
    test.engine.GetAssets().AddTemplateFolder(templates.Path());
    ASSERT_TRUE(manager.StartRunning());
    EXPECT_EQ(manager.GetSceneName(), GameScenes::MainMenu);
    EXPECT_TRUE(backend.IsDisplayKeptAwake());
    test.scheduler.Advance(60);
    EXPECT_TRUE(backend.IsDisplayKeptAwake());
    manager.OnApplicationQuit();
    EXPECT_FALSE(backend.IsDisplayKeptAwake());
    // The backend is a local and is destroyed before the fixture's engine, so the engine must let
    // go of it first.
    test.engine.SetBackend(nullptr);
}

}  // namespace
