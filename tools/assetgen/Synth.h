#pragma once

#include "tools/assetgen/AudioClip.h"

#include <cstdint>
#include <vector>

namespace assetgen {

// One overtone of a tone: frequency ratio to the fundamental and its level.
struct Partial {
    float ratio = 1.0f;
    float gain = 1.0f;
};

// A note made of partials under an envelope: a linear attack, an exponential decay (or none), and a
// linear release before the end, so every note starts and stops without a click.
struct ToneSpec {
    float frequency = 440.0f;
    float endFrequency = 0.0f;  // a glide towards this frequency over the note; 0 keeps the pitch
    double seconds = 0.5;
    double attack = 0.005;
    double decay = 0.0;  // time constant of the decay; 0 holds the level
    double release = 0.02;
    std::vector<Partial> partials{{1.0f, 1.0f}};
    float vibratoDepth = 0.0f;  // fraction of the frequency
    float vibratoRate = 5.0f;
};

// Makes the raw sounds the effects and the music are mixed from. Noise comes from its own seeded
// generator so that every build makes the same files.
class Synth {
public:
    explicit Synth(std::uint32_t seed) : noiseState_(seed == 0 ? 1u : seed) {}

    static AudioClip Tone(const ToneSpec& spec);
    static float MidiToFrequency(int midiNote);
    // White noise through a band-pass filter, decaying exponentially; for clicks, rattles and shakers.
    AudioClip NoiseBurst(double seconds, float centreFrequency, float quality, double decay);
    // A uniform value in [0, 1) from the same generator, for placing random events.
    float NextUnit();

private:
    float NextNoise();

    std::uint32_t noiseState_;
};

}  // namespace assetgen
