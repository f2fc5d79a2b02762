/*
 * Checks that effects and music obey the two sound settings and that a new scene starts the music
 * again. StartWith sets both switches before it opens the main menu, because music may start with
 * the scene. The tests then compare the entries that the headless backend's audio has recorded.
 */
#include "ScreenSceneFixture.h"
#include "screens/SoundManager.h"

#include <gtest/gtest.h>

namespace {

class SoundTest : public ScreenSceneFixture {
protected:
    SoundManager& StartWith(bool isMusicOn, bool isSfxOn) {
        game->GetSettingsData().isMusicOn = isMusicOn;
        game->GetSettingsData().isSfxOn = isSfxOn;
        OpenMainMenu();
        return *SoundManager::instance;
    }
};

TEST_F(SoundTest, EffectsPlayOnlyWhileSwitchedOn) {
    SoundManager& sound = StartWith(false, false);
    // Drops what opening the menu recorded, so that the checks below see only the effects asked
    // for here.
    backend->GetAudio().Clear();
    for (int value = 0; value < SoundCount; ++value) sound.PlaySound(static_cast<Sounds>(value));
    EXPECT_TRUE(Played().empty());
    // Changing the setting is enough for effects: there is no UpdateSounds call, so PlaySound has
    // to look at the switch each time.
    game->GetSettingsData().isSfxOn = true;
    for (int value = 0; value < SoundCount; ++value) sound.PlaySound(static_cast<Sounds>(value));
    EXPECT_EQ(Played(), (std::vector<std::string>{"effect Click", "effect TokenMove", "effect TokenSafeArea",
                                                  "effect TokenPass", "effect TokenKill", "effect Dice"}));
    for (int value = 0; value < SoundCount; ++value)
        EXPECT_GT(sound.SoundLength(static_cast<Sounds>(value)), 0) << value;
}

TEST_F(SoundTest, MusicFollowsItsSwitch) {
    SoundManager& sound = StartWith(false, true);
    EXPECT_FALSE(backend->GetAudio().IsMusicPlaying());
    EXPECT_EQ(PlayedCount("music Music"), 0);
    game->GetSettingsData().isMusicOn = true;
    sound.UpdateSounds();
    EXPECT_TRUE(backend->GetAudio().IsMusicPlaying());
    // A second update while the music plays must not start it again, so the count stays at 1.
    sound.UpdateSounds();
    EXPECT_EQ(PlayedCount("music Music"), 1);
    game->GetSettingsData().isMusicOn = false;
    sound.UpdateSounds();
    EXPECT_FALSE(backend->GetAudio().IsMusicPlaying());
    // Asking for the music directly must respect the switch as well.
    sound.PlaybgSound();
    EXPECT_FALSE(backend->GetAudio().IsMusicPlaying());
}

TEST_F(SoundTest, EachSceneRestartsTheMusicFromItsBeginning) {
    StartWith(true, true);
    EXPECT_TRUE(backend->GetAudio().IsMusicPlaying());
    backend->GetAudio().Clear();
    OpenMatch();
    // The order matters: the old music stops before the new start, although the switch stayed on
    // throughout.
    EXPECT_EQ(Played(), (std::vector<std::string>{"stop music", "music Music"}));
}

}  // namespace
