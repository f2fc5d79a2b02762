#pragma once

#include "tools/assetgen/AudioClip.h"
#include "tools/assetgen/Synth.h"

namespace assetgen {

// The calm background music: twelve bars at 90 beats a minute (exactly 32 s) of soft pads, a bass,
// a plucked arpeggio, a gentle melody and a light shaker. Every note and echo that runs past the
// end is mixed back in at the start, so the clip repeats with no seam.
class MusicLoop {
public:
    static constexpr int kBeatsPerMinute = 90;
    static constexpr int kBars = 12;
    static constexpr int kBeatsPerBar = 4;
    static constexpr std::size_t kSamplesPerBeat = AudioClip::kSampleRate * 60 / kBeatsPerMinute;

    MusicLoop() : synth_(0x3C0Fu) {}

    AudioClip Compose();

private:
    void AddPads(AudioClip& loop);
    void AddBass(AudioClip& loop);
    void AddArpeggio(AudioClip& loop);
    void AddMelody(AudioClip& loop);
    void AddShaker(AudioClip& loop);
    static void AddEcho(AudioClip& loop, std::size_t delaySamples, float feedback, float wet);

    Synth synth_;
};

}  // namespace assetgen
