#pragma once

#include "platform/Assets.h"
#include "platform/Component.h"
#include "screens/ScreenEnums.h"

#include <array>
#include <string>
#include <vector>

struct SettingsData;

// Clip names of the packaged sounds: the music loop and one effect per Sounds value.
struct SoundClipNames {
    std::string bgMusic = "Music";
    std::array<std::string, SoundCount> sounds{"Click", "TokenMove", "TokenSafeArea", "TokenPass", "TokenKill", "Dice"};
};

// The looping background music and the one-shot effects of both scenes. Each scene carries one; the newest
// is `instance`. The music and effects switches of the live SettingsData are read at every use, never kept.
class SoundManager : public platform::Component {
public:
    static SoundManager* instance;

    explicit SoundManager(SoundClipNames clips = {}) : clipNames_(std::move(clips)) {}

    // Plays through the instance when there is one: for code that may run without a sound manager.
    static void Play(Sounds sound);

    void Awake() override;
    void Start() override { Init(); }
    void OnDestroy() override;

    void Init();
    void PlaySound(Sounds sound);
    void PlaybgSound();
    void StopbgSound();
    // After the player switched the music: start it unless it plays, or stop it.
    void UpdateSounds();
    double SoundLength(Sounds sound) const;

private:
    static const SettingsData& Settings();
    bool IsMusicPlaying() const;

    SoundClipNames clipNames_;
    const platform::SoundClip* bgMusic = nullptr;
    std::array<const platform::SoundClip*, SoundCount> sounds{};
    std::vector<double> soundLength;
};
