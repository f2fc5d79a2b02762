/*
 * Opens SDL's audio subsystem and the mixer, then plays clips from two caches keyed by clip name,
 * one for music and one for effects. A failed load is cached as null, so it is logged once and
 * later plays of that name stay silent.
 */
#include "platform/sdl/SdlAudio.h"

#include "platform/Log.h"

#include <SDL.h>

namespace platform {

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound device: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = std::string("cannot open the sound device: ") + Mix_GetError();
        // The destructor will not run on this path, so the subsystem started above is given back
        // by hand.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(24);
    return std::unique_ptr<SdlAudio>(new SdlAudio());
}

SdlAudio::~SdlAudio() {
    // Playback stops before the clips are freed, and they are freed while the mixer is still open.
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [name, music] : music_) Mix_FreeMusic(music);
    for (auto& [name, chunk] : effects_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::PlayMusic(const SoundClip& clip) {
    auto found = music_.find(clip.name);
    if (found == music_.end()) {
        Mix_Music* loaded = Mix_LoadMUS(clip.file.c_str());
        if (!loaded) LogWarning("cannot load the music " + clip.name + ": " + Mix_GetError());
        found = music_.emplace(clip.name, loaded).first;
    }
    if (found->second) Mix_PlayMusic(found->second, -1);
}

void SdlAudio::StopMusic() { Mix_HaltMusic(); }

bool SdlAudio::IsMusicPlaying() const { return Mix_PlayingMusic() != 0; }

void SdlAudio::PlayEffect(const SoundClip& clip) {
    auto found = effects_.find(clip.name);
    if (found == effects_.end()) {
        Mix_Chunk* loaded = Mix_LoadWAV(clip.file.c_str());
        if (!loaded) LogWarning("cannot load the sound " + clip.name + ": " + Mix_GetError());
        found = effects_.emplace(clip.name, loaded).first;
    }
    // Channel -1 takes a free channel; with all 24 busy the effect is dropped.
    if (found->second) Mix_PlayChannel(-1, found->second, 0);
}

}  // namespace platform
