#pragma once

#include "platform/Audio.h"

#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <string>

namespace platform {

// Music and effects through SDL_mixer. Clips are loaded on first use and kept.
class SdlAudio final : public Audio {
public:
    // Nothing when there is no sound device (the reason is in `error`).
    static std::unique_ptr<SdlAudio> Open(std::string& error);
    ~SdlAudio() override;

    void PlayMusic(const SoundClip& clip) override;
    void StopMusic() override;
    bool IsMusicPlaying() const override;
    void PlayEffect(const SoundClip& clip) override;

private:
    SdlAudio() = default;
    std::map<std::string, Mix_Music*> music_;
    std::map<std::string, Mix_Chunk*> effects_;
};

}  // namespace platform
