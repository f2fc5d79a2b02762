#pragma once

#include "platform/Assets.h"

#include <string>
#include <vector>

namespace platform {

// The sound output: one looping music player and any number of overlapping one-shot effects.
class Audio {
public:
    virtual ~Audio() = default;
    virtual void PlayMusic(const SoundClip& clip) = 0;
    virtual void StopMusic() = 0;
    virtual bool IsMusicPlaying() const = 0;
    virtual void PlayEffect(const SoundClip& clip) = 0;
};

// Audio that plays nothing and remembers what it was asked to play, for headless runs and tests.
class RecordedAudio final : public Audio {
public:
    void PlayMusic(const SoundClip& clip) override {
        musicPlaying_ = true;
        log_.push_back("music " + clip.name);
    }
    void StopMusic() override {
        musicPlaying_ = false;
        log_.push_back("stop music");
    }
    bool IsMusicPlaying() const override { return musicPlaying_; }
    void PlayEffect(const SoundClip& clip) override { log_.push_back("effect " + clip.name); }

    const std::vector<std::string>& Played() const { return log_; }
    void Clear() { log_.clear(); }

private:
    bool musicPlaying_ = false;
    std::vector<std::string> log_;
};

}  // namespace platform
