/*
 * Builds the track by adding one part after another into a single buffer of 48 beats. The chord
 * table drives the pads, bass and arpeggio, while the melody has its own list and the shaker
 * follows the beat grid. The echo reads the summed buffer, so it has to come after all the parts,
 * and the scaling to peak comes last because every earlier step changes the level.
 */
#include "tools/assetgen/MusicLoop.h"

#include <array>
#include <vector>

namespace assetgen {
namespace {

// Holds MIDI note numbers, where 60 is middle C. Going from C (60, 64, 67) to G (59, 62, 67) moves
// no voice by more than two semitones.
struct Chord {
    int bass;
    std::array<int, 3> voicing;
};

// C G Am F | C G F G | Am Em F G, ending on G so that the loop falls back home to C.
constexpr std::array<Chord, MusicLoop::kBars> kProgression{{
    {48, {60, 64, 67}},
    {43, {59, 62, 67}},
    {45, {60, 64, 69}},
    {41, {60, 65, 69}},
    {48, {60, 64, 67}},
    {43, {59, 62, 67}},
    {41, {60, 65, 69}},
    {43, {59, 62, 67}},
    {45, {60, 64, 69}},
    {40, {59, 64, 67}},
    {41, {60, 65, 69}},
    {43, {59, 62, 67}},
}};

// Start and length are in beats, counted from the start of the loop and not of the bar: beat 16
// opens the fifth bar.
struct MelodyNote {
    float beat;
    float beats;
    int note;
};

const std::vector<MelodyNote>& Melody() {
    static const std::vector<MelodyNote> melody{
        {0, 2, 76},  {2, 1, 79},  {3, 1, 76},  {4, 3, 74},  {7, 1, 71},  {8, 2, 72},  {10, 1, 76}, {11, 1, 72},
        {12, 4, 69}, {16, 1, 67}, {17, 1, 72}, {18, 2, 76}, {20, 2, 74}, {22, 2, 79}, {24, 1, 77}, {25, 1, 76},
        {26, 1, 74}, {27, 1, 72}, {28, 4, 74}, {32, 1, 76}, {33, 2, 76}, {35, 1, 72}, {36, 3, 71}, {39, 1, 76},
        {40, 2, 69}, {42, 1, 72}, {43, 1, 77}, {44, 2, 74}, {46, 1, 71}, {47, 1, 67},
    };
    return melody;
}

double BeatSeconds() { return 60.0 / MusicLoop::kBeatsPerMinute; }
std::size_t BeatSample(float beat) {
    return static_cast<std::size_t>(beat * static_cast<float>(MusicLoop::kSamplesPerBeat));
}

// The final true lets a note that runs past the end continue at the start, which the seamless
// repeat depends on.
void MixIntoLoop(AudioClip& loop, const AudioClip& note, float beat, float gain) {
    loop.Mix(note, BeatSample(beat), gain, true);
}

}  // namespace

AudioClip MusicLoop::Compose() {
    AudioClip loop(kSamplesPerBeat * kBars * kBeatsPerBar);
    AddPads(loop);
    AddBass(loop);
    AddArpeggio(loop);
    AddMelody(loop);
    AddShaker(loop);
    AddEcho(loop, kSamplesPerBeat * 3 / 4, 0.35f, 0.3f);
    loop.ScaleToPeak(0.7f);
    return loop;
}

void MusicLoop::AddPads(AudioClip& loop) {
    // A bar lasts 4 * 0.667 = 2.67 s, and the extra 1.2 s below carries each chord over into the
    // next.
    double barSeconds = BeatSeconds() * kBeatsPerBar;
    for (int bar = 0; bar < kBars; ++bar) {
        for (int note : kProgression[static_cast<std::size_t>(bar)].voicing) {
            float frequency = Synth::MidiToFrequency(note);
            // Two slightly detuned voices give the pad its slow shimmer.
            for (float detune : {0.9985f, 1.0015f}) {
                AudioClip pad = Synth::Tone({.frequency = frequency * detune,
                                             .seconds = barSeconds + 1.2,
                                             .attack = 0.7,
                                             .decay = 0.0,
                                             .release = 1.4,
                                             .partials = {{1.0f, 1.0f}, {2.0f, 0.22f}, {3.0f, 0.08f}}});
                MixIntoLoop(loop, pad, static_cast<float>(bar * kBeatsPerBar), 0.05f);
            }
        }
    }
}

void MusicLoop::AddBass(AudioClip& loop) {
    for (int bar = 0; bar < kBars; ++bar) {
        int bass = kProgression[static_cast<std::size_t>(bar)].bass;
        for (float beat : {0.0f, 2.5f}) {
            // The first note asks for 2.4 beats and the second, at 2.5, for 1.4, so each is timed
            // to end a tenth of a beat before the next one starts.
            AudioClip note = Synth::Tone({.frequency = Synth::MidiToFrequency(bass),
                                          .seconds = BeatSeconds() * (beat == 0.0f ? 2.4 : 1.4),
                                          .attack = 0.01,
                                          .decay = 0.9,
                                          .release = 0.2,
                                          .partials = {{1.0f, 1.0f}, {2.0f, 0.3f}, {3.0f, 0.06f}}});
            MixIntoLoop(loop, note, static_cast<float>(bar * kBeatsPerBar) + beat, 0.22f);
        }
    }
}

void MusicLoop::AddArpeggio(AudioClip& loop) {
    static constexpr std::array<int, 8> kPattern{0, 1, 2, 3, 2, 1, 2, 1};
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = kProgression[static_cast<std::size_t>(bar)];
        // Adds the first chord note two octaves up as a fourth tone; for C the pattern then plays
        // 72, 76, 79, 84, 79, 76, 79, 76.
        std::array<int, 4> tones{chord.voicing[0] + 12, chord.voicing[1] + 12, chord.voicing[2] + 12,
                                 chord.voicing[0] + 24};
        float level = bar < 4 ? 0.035f : 0.05f;
        for (int step = 0; step < 8; ++step) {
            AudioClip pluck =
                Synth::Tone({.frequency = Synth::MidiToFrequency(
                                 tones[static_cast<std::size_t>(kPattern[static_cast<std::size_t>(step)])]),
                             .seconds = 0.9,
                             .attack = 0.004,
                             .decay = 0.3,
                             .release = 0.1,
                             .partials = {{1.0f, 1.0f}, {2.0f, 0.35f}, {3.0f, 0.12f}, {4.0f, 0.04f}}});
            MixIntoLoop(loop, pluck, static_cast<float>(bar * kBeatsPerBar) + 0.5f * static_cast<float>(step), level);
        }
    }
}

void MusicLoop::AddMelody(AudioClip& loop) {
    for (const MelodyNote& note : Melody()) {
        AudioClip voice = Synth::Tone({.frequency = Synth::MidiToFrequency(note.note),
                                       .seconds = BeatSeconds() * note.beats + 0.25,
                                       .attack = 0.035,
                                       .decay = 1.6,
                                       .release = 0.3,
                                       .partials = {{1.0f, 1.0f}, {2.0f, 0.18f}, {3.0f, 0.07f}},
                                       .vibratoDepth = 0.003f,
                                       .vibratoRate = 5.0f});
        MixIntoLoop(loop, voice, note.beat, 0.13f);
    }
}

void MusicLoop::AddShaker(AudioClip& loop) {
    for (int eighth = 0; eighth < kBars * kBeatsPerBar * 2; ++eighth) {
        // Odd eighths fall between the beats and are twice as loud, which puts the accent on the
        // off-beat.
        float level = eighth % 2 == 1 ? 0.05f : 0.025f;
        MixIntoLoop(loop, synth_.NoiseBurst(0.06, 7000.0f, 1.5f, 0.018), 0.5f * static_cast<float>(eighth), level);
    }
}

void MusicLoop::AddEcho(AudioClip& loop, std::size_t delaySamples, float feedback, float wet) {
    // The echo line runs round the loop several times so that its state at the end equals its state
    // at the start, which keeps the seam as smooth as the rest.
    std::size_t count = loop.SampleCount();
    std::vector<float> echo(count, 0.0f);
    // On the first pass the samples before the delay read an echo tail that is still zero; later
    // passes fill it in. This settles only while feedback is below 1.
    for (int pass = 0; pass < 6; ++pass) {
        for (std::size_t i = 0; i < count; ++i) {
            // Adding count first keeps the unsigned subtraction from going below zero, provided
            // the delay is no longer than the loop.
            std::size_t from = (i + count - delaySamples) % count;
            echo[i] = loop[from] + feedback * echo[from];
        }
    }
    // Mixed in only after the passes, since they must read the dry signal. With feedback 0.35 and
    // wet 0.3 the repeats come at 0.3, 0.105 and 0.037 of the original.
    for (std::size_t i = 0; i < count; ++i) loop[i] += wet * echo[i];
}

}  // namespace assetgen
