/*
 * Presses the switches and buttons of the settings and support screens in a running game and
 * checks what follows: the picture or text shown, the stored record, the sounds played and the
 * pages opened. The main-menu cases reach a screen through Open and press by a path inside it; the
 * match case loads the in-game scene and finds its nodes by their full path on the stage. Sounds
 * are read from the audio backend's log, which keeps growing during a test, so clicks are compared
 * as differences. Opened pages are awaited by their expected number before they are compared.
 */
#include "MoneyScreensFixture.h"
#include "platform/Image.h"
#include "screens/InGameUiManager.h"
#include "screens/SoundManager.h"
#include "wallet/SettingsManager.h"
#include "wallet/SupportUiManager.h"

#include <algorithm>

namespace {

constexpr MainMenuScreens S = MainMenuScreens::Settings;

class SettingsAndSupportTest : public MoneyScreensFixture {
protected:
    // The node must carry an Image. An Image that holds no picture gives an empty text, so the
    // comparison fails with a readable message instead of reading through null.
    std::string SwitchPicture(const char* path) {
        const platform::PictureRef& picture = Find(S, path).GetComponent<platform::Image>()->GetPicture();
        return picture ? picture->name : "";
    }
    // Reads the record back from storage, not from the game's copy, so a flag changed in memory
    // alone is noticed. When nothing has been stored yet, the defaults of SettingsData are
    // returned.
    SettingsData Stored() { return PlayerPrefsData::GetSettingsData().record.value_or(SettingsData{}); }
    // Each address opens in a browser process of its own, so they are written down in any order.
    static std::vector<std::string> Sorted(std::vector<std::string> addresses) {
        std::sort(addresses.begin(), addresses.end());
        return addresses;
    }
    // Counts over the whole log, including clicks from earlier presses. Callers take a starting
    // count and compare against it.
    int Clicks() {
        const std::vector<std::string>& played = backend.GetAudio().Played();
        return static_cast<int>(std::count(played.begin(), played.end(), "effect Click"));
    }
};

TEST_F(SettingsAndSupportTest, EachSwitchFlipsItsFlagShowsItAndStoresItAtOnce) {
    Open(S);
    EXPECT_EQ(SwitchPicture(SettingsManager::MusicImagePath), "UI/ToggleOn");
    EXPECT_EQ(SwitchPicture(SettingsManager::SfxImagePath), "UI/ToggleOn");
    EXPECT_TRUE(backend.GetAudio().IsMusicPlaying());
    // One press has to reach four places: the music itself, the game's settings in memory, the
    // stored record and the picture. The second press proves that the same button also leads back.
    Press(S, "Card/Switches/music");
    EXPECT_FALSE(backend.GetAudio().IsMusicPlaying());
    EXPECT_FALSE(game->GetSettingsData().isMusicOn);
    EXPECT_FALSE(Stored().isMusicOn);
    EXPECT_EQ(SwitchPicture(SettingsManager::MusicImagePath), "UI/ToggleOff");
    Press(S, "Card/Switches/music");
    EXPECT_TRUE(backend.GetAudio().IsMusicPlaying());
    EXPECT_TRUE(Stored().isMusicOn);
    EXPECT_EQ(SwitchPicture(SettingsManager::MusicImagePath), "UI/ToggleOn");
    Press(S, "Card/Switches/sfx");
    EXPECT_FALSE(Stored().isSfxOn);
    // Both flags live in one record, so storing the effects flag must write the music flag back as
    // it was, here on again after two presses.
    EXPECT_TRUE(Stored().isMusicOn);
    EXPECT_EQ(SwitchPicture(SettingsManager::SfxImagePath), "UI/ToggleOff");
}

TEST_F(SettingsAndSupportTest, TheSwitchesHoldWhenTheScreenOpensAgain) {
    Open(S);
    // Only the music is switched off, so the two pictures must differ after reopening. A screen
    // that showed its defaults, or used one flag for both pictures, would fail one of the last two
    // checks.
    Press(S, "Card/Switches/music");
    Press(S, "Card/back");
    EXPECT_TRUE(RunUntil([&] { return Menu().IsScreenActive(MainMenuScreens::MainMenu); }));
    Open(S);
    EXPECT_EQ(SwitchPicture(SettingsManager::MusicImagePath), "UI/ToggleOff");
    EXPECT_EQ(SwitchPicture(SettingsManager::SfxImagePath), "UI/ToggleOn");
}

// The click comes after the switch: switching effects off is silent, switching them on is heard.
TEST_F(SettingsAndSupportTest, TheClickFollowsTheEffectsSwitch) {
    Open(S);
    // Taken after the screen is open, so sounds of the opening stay out of the comparison. With n
    // clicks before, the first press leaves n and the second gives n + 1.
    int before = Clicks();
    Press(S, "Card/Switches/sfx");
    EXPECT_EQ(Clicks(), before);
    Press(S, "Card/Switches/sfx");
    EXPECT_EQ(Clicks(), before + 1);
}

TEST_F(SettingsAndSupportTest, ThePagesOpenInTheBrowserAndThePolicyPagesAreCounted) {
    Open(S);
    Press(S, "Card/rules");
    Press(S, "Card/privacy_policy");
    Press(S, "Card/terms_conditions");
    EXPECT_EQ(Sorted(OpenedAddresses(3)), Sorted({GameConstant::RULES_URL, GameConstant::PRIVACY_POLICY_URL,
                                                  GameConstant::TERMS_AND_CONDITIONS_URL}));
    // Compared unsorted: the events must come in the order of the presses, and opening the rules
    // adds none.
    EXPECT_EQ(analytics, (std::vector<std::string>{"Settings Privacy_Policy", "Settings Terms&Conditions"}));
}

// The match scene with the game's own controls and screen layers over a plain board, which needs no match.
class MatchSettingsTest : public SettingsAndSupportTest {
protected:
    std::vector<std::filesystem::path> FirstTemplateFolders() const override { return {QUILLA_WALLET_TEST_STANDINS}; }
};

// The match opens the same settings from its settings button: the switches work and store as in the main
// menu, and back closes the settings alone, leaving the board and the match's controls.
TEST_F(MatchSettingsTest, TheSwitchesWorkAndStoreAndBackClosesOnlyTheSettings) {
    ASSERT_TRUE(game->LoadScene(GameScenes::InGame));
    platform::Stage& stage = engine->GetStage();
    // The path is looked up anew for each tap, after the wait, so no node pointer is kept across
    // frames in which screens come and go. An ASSERT inside a lambda leaves only the lambda: a
    // missing button is reported, and the test goes on with its next line.
    auto tap = [&](const std::string& path) {
        Run(0.6);
        platform::Node* node = stage.Find(path);
        ASSERT_NE(node, nullptr) << path;
        ASSERT_TRUE(node->IsActiveInHierarchy()) << path;
        EXPECT_TRUE(node->GetComponent<platform::Button>()->Click()) << path;
        Run(0.05);
    };
    auto picture = [&](const std::string& path) {
        platform::Node* node = stage.Find(path);
        // The conditional yields a temporary reference object, which the const reference keeps
        // alive until the lambda returns. A missing node and an image without a picture both end
        // as an empty text.
        const platform::PictureRef& shown = node ? node->GetComponent<platform::Image>()->GetPicture() : nullptr;
        return shown ? shown->name : "";
    };
    // The image paths in SettingsManager are relative to the settings screen, so the same
    // constants serve here once this prefix is put before them.
    const std::string settings = "InGame/InGameUi/Canvas/Layer1/Settings/";
    // The instance is dereferenced from here on, so the test stops if it does not appear.
    ASSERT_TRUE(RunUntil([&] { return InGameUiManager::instance != nullptr; }));
    tap("InGame/InGameUi/Canvas/Controls/settings");
    ASSERT_TRUE(RunUntil([&] { return InGameUiManager::instance->IsScreenActive(InGameScreens::Settings); }));
    EXPECT_EQ(picture(settings + SettingsManager::MusicImagePath), "UI/ToggleOn");

    // Counted after the settings button was tapped, so that tap plays no part. The music switch
    // adds one click and the effects switch none, which gives clicks + 1.
    int clicks = Clicks();
    tap(settings + "Card/Switches/music");
    EXPECT_FALSE(backend.GetAudio().IsMusicPlaying());
    EXPECT_FALSE(Stored().isMusicOn);
    EXPECT_EQ(picture(settings + SettingsManager::MusicImagePath), "UI/ToggleOff");
    tap(settings + "Card/Switches/sfx");
    EXPECT_FALSE(Stored().isSfxOn);
    EXPECT_EQ(picture(settings + SettingsManager::SfxImagePath), "UI/ToggleOff");
    EXPECT_EQ(Clicks(), clicks + 1) << "the music switch clicks, the effects switch going off does not";

    tap(settings + "Card/back");
    Run(0.5);
    EXPECT_FALSE(InGameUiManager::instance->IsScreenActive(InGameScreens::Settings));
    // The screen has to be gone from the stage, not just inactive, while the board and the
    // settings button must still be there and active.
    EXPECT_EQ(stage.Find("InGame/InGameUi/Canvas/Layer1/Settings"), nullptr);
    ASSERT_NE(stage.Find("InGame/Board"), nullptr);
    EXPECT_TRUE(stage.Find("InGame/Board")->IsActiveInHierarchy());
    EXPECT_TRUE(stage.Find("InGame/InGameUi/Canvas/Controls/settings")->IsActiveInHierarchy());
    EXPECT_EQ(game->GetSceneName(), GameScenes::InGame);
}

TEST_F(SettingsAndSupportTest, SupportShowsBothNumbersAndOpensAChatWithEither) {
    game->whatsMobile1 = "9000000001";
    game->whatsMobile2 = "9000000002";
    Open(MainMenuScreens::Support);
    EXPECT_EQ(TextOf(MainMenuScreens::Support, SupportUiManager::Cust1Path), "Customer 9000000001");
    EXPECT_EQ(TextOf(MainMenuScreens::Support, SupportUiManager::Cust2Path), "Customer 9000000002");
    Press(MainMenuScreens::Support, "Card/Customer2");
    Press(MainMenuScreens::Support, "Card/Customer1");
    // An address is the prefix, then 91, then the number: 9000000001 becomes the prefix followed
    // by 919000000001. The label on the screen shows the number without the 91.
    EXPECT_EQ(Sorted(OpenedAddresses(2)), Sorted({GameConstant::CHAT_LINK_PREFIX + "919000000001",
                                                  GameConstant::CHAT_LINK_PREFIX + "919000000002"}));
}

TEST_F(SettingsAndSupportTest, SupportNumbersThatNeverArrivedLeaveTheWordAlone) {
    game->whatsMobile1.clear();
    game->whatsMobile2.clear();
    Open(MainMenuScreens::Support);
    // With an empty number the label keeps its word and the space after it, and the button still
    // opens a chat address, which then ends at 91.
    EXPECT_EQ(TextOf(MainMenuScreens::Support, SupportUiManager::Cust1Path), "Customer ");
    Press(MainMenuScreens::Support, "Card/Customer1");
    EXPECT_EQ(OpenedAddresses(1), std::vector<std::string>{GameConstant::CHAT_LINK_PREFIX + "91"});
}

}  // namespace
