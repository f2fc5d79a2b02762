#pragma once

#include "tools/assetgen/AudioClip.h"
#include "tools/assetgen/Synth.h"

#include <string>
#include <vector>

namespace assetgen {

// The game's one-shot sounds, each short, bright enough to hear over the music, and peaking below
// full scale so nothing clips.
class SoundEffects {
public:
    SoundEffects() : synth_(0x51A7u) {}

    // Names of the files under "sounds/", apart from the music.
    static std::vector<std::string> Names();
    // An empty clip for an unknown name.
    AudioClip Make(const std::string& name);

private:
    AudioClip Click();
    AudioClip TokenMove();
    AudioClip TokenSafeArea();
    AudioClip TokenPass();
    AudioClip TokenKill();
    AudioClip DiceRattle();
    AudioClip Win();
    AudioClip Lose();
    AudioClip TurnAlert();
    AudioClip CountdownTick();
    AudioClip ChatPop();
    AudioClip GiftSparkle();
    static AudioClip Bell(float frequency, double seconds, double decay);
    // A chime of two bell notes, the second `gap` seconds after the first.
    static AudioClip TwoBells(int firstNote, int secondNote, double gap, double seconds, float peak);

    Synth synth_;
};

}  // namespace assetgen
