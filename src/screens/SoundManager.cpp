/*
 * Finds the clips by name in Awake and plays them through the engine's audio device when the live
 * settings allow it. A clip that is not found is logged and stays null, and the play methods then
 * do nothing for it. Init relies on the clips from Awake: it notes their lengths and starts the
 * music.
 */
#include "screens/SoundManager.h"

#include "core/GlobalGameManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"

SoundManager* SoundManager::instance = nullptr;

void SoundManager::Play(Sounds sound) {
    if (instance) instance->PlaySound(sound);
}

const SettingsData& SoundManager::Settings() {
    // The defaults stand in while there is no GlobalGameManager; they are static because the
    // function returns a reference, which must outlive the call.
    static const SettingsData defaults;
    return GlobalGameManager::instance ? GlobalGameManager::instance->GetSettingsData() : defaults;
}

void SoundManager::Awake() {
    instance = this;
    const platform::Assets& assets = GetNode().GetEngine()->GetAssets();
    bgMusic = assets.FindSound(clipNames_.bgMusic);
    if (!bgMusic) platform::LogError("the music clip \"" + clipNames_.bgMusic + "\" is not among the packaged sounds");
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        sounds[i] = assets.FindSound(clipNames_.sounds[i]);
        if (!sounds[i])
            platform::LogError("the sound clip \"" + clipNames_.sounds[i] + "\" is not among the packaged sounds");
    }
}

void SoundManager::OnDestroy() {
    // A newer manager may have taken over the instance already, and destroying the older one must
    // not clear it.
    if (instance == this) instance = nullptr;
}

void SoundManager::Init() {
    // A missing clip keeps length 0, the same answer SoundLength gives before Init has filled the
    // vector.
    soundLength.assign(sounds.size(), 0);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        if (sounds[i]) soundLength[i] = sounds[i]->lengthSeconds;
    }
    // PlaybgSound returns early while music plays, so music that is already running is stopped
    // first; otherwise this manager's own clip would not start.
    if (Settings().isMusicOn) StopbgSound();
    PlaybgSound();
}

bool SoundManager::IsMusicPlaying() const { return GetNode().GetEngine()->GetAudio().IsMusicPlaying(); }

void SoundManager::PlaySound(Sounds sound) {
    if (!Settings().isSfxOn) return;
    auto index = static_cast<std::size_t>(sound);
    if (index >= sounds.size() || !sounds[index]) return;
    // The audio device mixes overlapping effects and lets each go when its clip has played once.
    GetNode().GetEngine()->GetAudio().PlayEffect(*sounds[index]);
}

void SoundManager::PlaybgSound() {
    if (!Settings().isMusicOn || !bgMusic || IsMusicPlaying()) return;
    GetNode().GetEngine()->GetAudio().PlayMusic(*bgMusic);
}

void SoundManager::StopbgSound() {
    if (IsMusicPlaying()) GetNode().GetEngine()->GetAudio().StopMusic();
}

void SoundManager::UpdateSounds() {
    if (Settings().isMusicOn) {
        PlaybgSound();
        return;
    }
    StopbgSound();
}

double SoundManager::SoundLength(Sounds sound) const {
    auto index = static_cast<std::size_t>(sound);
    return index < soundLength.size() ? soundLength[index] : 0;
}
