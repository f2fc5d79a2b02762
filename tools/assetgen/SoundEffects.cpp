/*
 * Builds named one-shot sounds by layering tones and noise bursts in a clip of fixed length. Make
 * looks the name up in a table of member functions and runs the match, which mixes its layers at
 * sample offsets and ends in Finished. Tones depend only on their settings, but noise and random
 * choices draw on synth_, whose state moves on with each draw. A sound that uses noise therefore
 * varies with what the same object made before it, so repeatable output needs the same order of
 * calls.
 */
#include "tools/assetgen/SoundEffects.h"

#include <functional>
#include <map>

namespace assetgen {
namespace {

// Drops any fraction of a sample. The time must not be negative, because a double that truncates
// to -1 or less has no defined conversion to an unsigned type.
std::size_t At(double seconds) { return static_cast<std::size_t>(seconds * AudioClip::kSampleRate); }

// The fades run before the scaling so that the peak is set on the faded samples. In the other
// order, a fade across the loudest sample would leave the clip quieter than `peak`.
AudioClip Finished(AudioClip clip, float peak) {
    clip.FadeEdges(0.001, 0.01);
    clip.ScaleToPeak(peak);
    return clip;
}

}  // namespace

// Each entry has to match a key of kMakers in Make letter for letter. A mismatch raises no error:
// Make just returns an empty clip for that name.
std::vector<std::string> SoundEffects::Names() {
    return {"Click", "TokenMove", "TokenSafeArea", "TokenPass",     "TokenKill", "Dice",
            "Win",   "Lose",      "TurnAlert",     "CountdownTick", "Chat",      "Gift"};
}

AudioClip SoundEffects::Make(const std::string& name) {
    // Built once, on the first call, and shared by later ones. It holds member pointers, not bound
    // calls, so it can serve different SoundEffects objects.
    static const std::map<std::string, AudioClip (SoundEffects::*)()> kMakers{
        {"Click", &SoundEffects::Click},
        {"TokenMove", &SoundEffects::TokenMove},
        {"TokenSafeArea", &SoundEffects::TokenSafeArea},
        {"TokenPass", &SoundEffects::TokenPass},
        {"TokenKill", &SoundEffects::TokenKill},
        {"Dice", &SoundEffects::DiceRattle},
        {"Win", &SoundEffects::Win},
        {"Lose", &SoundEffects::Lose},
        {"TurnAlert", &SoundEffects::TurnAlert},
        {"CountdownTick", &SoundEffects::CountdownTick},
        {"Chat", &SoundEffects::ChatPop},
        {"Gift", &SoundEffects::GiftSparkle},
    };
    auto found = kMakers.find(name);
    if (found == kMakers.end()) return AudioClip();
    // The maker runs on this object, so its random draws advance this object's synth_.
    return (this->*(found->second))();
}

// The ratios 2.76 and 5.4 are not whole multiples of the fundamental, which gives the metallic
// colour of a struck bell. At 1000 Hz the partials lie at 1000, 2000, 2760 and 5400 Hz.
AudioClip SoundEffects::Bell(float frequency, double seconds, double decay) {
    return Synth::Tone({.frequency = frequency,
                        .seconds = seconds,
                        .attack = 0.002,
                        .decay = decay,
                        .release = 0.05,
                        .partials = {{1.0f, 1.0f}, {2.76f, 0.28f}, {5.4f, 0.08f}, {2.0f, 0.2f}}});
}

AudioClip SoundEffects::Click() {
    AudioClip clip = AudioClip::OfSeconds(0.06);
    // With a 10 ms decay the level has dropped to exp(-4.9), under one percent, when the tone ends
    // at 50 ms, so the 60 ms clip holds all that can be heard.
    clip.Mix(Synth::Tone({.frequency = 1900,
                          .endFrequency = 1200,
                          .seconds = 0.05,
                          .attack = 0.001,
                          .decay = 0.01,
                          .release = 0.01,
                          .partials = {{1.0f, 1.0f}, {2.7f, 0.25f}}}),
             0, 1.0f);
    // Much shorter than the tone, so the noise sharpens the start without being heard as a hiss.
    clip.Mix(synth_.NoiseBurst(0.02, 4500, 1.2f, 0.004), 0, 0.6f);
    return Finished(clip, 0.55f);
}

AudioClip SoundEffects::TokenMove() {
    AudioClip clip = AudioClip::OfSeconds(0.13);
    // Pitched far below Click and decaying three times as slowly, which makes a soft knock instead
    // of a tick.
    clip.Mix(Synth::Tone({.frequency = 560,
                          .endFrequency = 380,
                          .seconds = 0.12,
                          .attack = 0.002,
                          .decay = 0.03,
                          .release = 0.02,
                          .partials = {{1.0f, 1.0f}, {2.1f, 0.25f}, {3.3f, 0.08f}}}),
             0, 1.0f);
    clip.Mix(synth_.NoiseBurst(0.02, 2500, 2.0f, 0.005), 0, 0.35f);
    return Finished(clip, 0.5f);
}

// Both bells must get a positive length, so `seconds` has to exceed `gap` by more than 0.1. For
// TokenSafeArea (gap 0.09, seconds 0.7) the first bell lasts 0.51 s; the second starts at 0.09 s,
// lasts 0.61 s and so ends with the clip.
AudioClip SoundEffects::TwoBells(int firstNote, int secondNote, double gap, double seconds, float peak) {
    AudioClip clip = AudioClip::OfSeconds(seconds);
    clip.Mix(Bell(Synth::MidiToFrequency(firstNote), seconds - gap - 0.1, 0.2), 0, 1.0f);
    clip.Mix(Bell(Synth::MidiToFrequency(secondNote), seconds - gap, 0.24), At(gap), 0.85f);
    return Finished(clip, peak);
}

// Rises seven semitones, a fifth.
AudioClip SoundEffects::TokenSafeArea() { return TwoBells(88, 95, 0.09, 0.7, 0.5f); }

AudioClip SoundEffects::TokenPass() {
    AudioClip clip = AudioClip::OfSeconds(1.1);
    int notes[] = {84, 88, 91, 96};
    // Bells start at 0, 0.07, 0.14 and 0.21 s and ring for 0.8 s, so they overlap and the last
    // ends at 1.01 s, inside the clip.
    for (int i = 0; i < 4; ++i) clip.Mix(Bell(Synth::MidiToFrequency(notes[i]), 0.8, 0.25), At(0.07 * i), 0.8f);
    // The same chord an octave below the first three bells, with a slow attack so that it swells
    // in behind them. It runs from 0.2 s to the clip's end at 1.1 s.
    for (int note : {72, 76, 79}) {
        clip.Mix(Synth::Tone({.frequency = Synth::MidiToFrequency(note),
                              .seconds = 0.9,
                              .attack = 0.05,
                              .decay = 0.4,
                              .release = 0.2,
                              .partials = {{1.0f, 1.0f}, {2.0f, 0.3f}}}),
                 At(0.2), 0.25f);
    }
    return Finished(clip, 0.6f);
}

AudioClip SoundEffects::TokenKill() {
    AudioClip clip = AudioClip::OfSeconds(0.6);
    // The glide falls about two and a half octaves, and the odd partials 1, 3 and 5 give it a
    // hollow tone.
    clip.Mix(Synth::Tone({.frequency = 760,
                          .endFrequency = 130,
                          .seconds = 0.5,
                          .attack = 0.003,
                          .decay = 0.3,
                          .release = 0.08,
                          .partials = {{1.0f, 1.0f}, {3.0f, 0.3f}, {5.0f, 0.12f}}}),
             0, 1.0f);
    // No partials are given, so the default single sine applies and this layer is a plain low
    // thump.
    clip.Mix(
        Synth::Tone(
            {.frequency = 110, .endFrequency = 60, .seconds = 0.25, .attack = 0.002, .decay = 0.08, .release = 0.03}),
        0, 0.9f);
    clip.Mix(synth_.NoiseBurst(0.15, 1200, 0.8f, 0.04), 0, 0.5f);
    return Finished(clip, 0.65f);
}

AudioClip SoundEffects::DiceRattle() {
    // Dice knocking against each other and the cup: clicks that thin out, then one firmer landing.
    AudioClip clip = AudioClip::OfSeconds(0.5);
    double time = 0.0;
    // A hit starts before 0.36 s and lasts at most 30 ms, so the rattle is over by 0.39 s, ahead
    // of the landing at 0.4 s.
    for (int hit = 0; hit < 12 && time < 0.36; ++hit) {
        // Drawn before the noise burst, which itself takes one draw per sample. Moving this line
        // would change the random values that follow, and with them the sound.
        float pitch = 900.0f + 700.0f * synth_.NextUnit();
        clip.Mix(synth_.NoiseBurst(0.025, 2800.0f + 1800.0f * synth_.NextUnit(), 3.0f, 0.006), At(time),
                 0.9f - 0.04f * hit);
        clip.Mix(Synth::Tone({.frequency = pitch,
                              .seconds = 0.03,
                              .attack = 0.0005,
                              .decay = 0.008,
                              .release = 0.005,
                              .partials = {{1.0f, 1.0f}, {2.3f, 0.4f}}}),
                 At(time), 0.5f);
        // The growing last term is what thins the hits out: the gap is 15 to 45 ms after the first
        // hit and 35 to 65 ms after the sixth.
        time += 0.015 + 0.03 * synth_.NextUnit() + 0.004 * hit;
    }
    clip.Mix(synth_.NoiseBurst(0.06, 1800, 1.5f, 0.015), At(0.4), 1.0f);
    clip.Mix(
        Synth::Tone(
            {.frequency = 420, .endFrequency = 300, .seconds = 0.08, .attack = 0.001, .decay = 0.02, .release = 0.02}),
        At(0.4), 0.7f);
    return Finished(clip, 0.6f);
}

AudioClip SoundEffects::Win() {
    AudioClip clip = AudioClip::OfSeconds(2.2);
    std::vector<Partial> brass{{1.0f, 1.0f}, {2.0f, 0.5f}, {3.0f, 0.32f}, {4.0f, 0.18f}, {5.0f, 0.08f}};
    int fanfare[] = {72, 76, 79};
    // Notes start 0.14 s apart but last 0.2 s, so they run together. The third ends at 0.48 s,
    // just after the chord enters at 0.45 s, which leaves no hole between them.
    for (int i = 0; i < 3; ++i) {
        clip.Mix(Synth::Tone({.frequency = Synth::MidiToFrequency(fanfare[i]),
                              .seconds = 0.2,
                              .attack = 0.01,
                              .decay = 0.4,
                              .release = 0.05,
                              .partials = brass}),
                 At(0.14 * i), 0.8f);
    }
    // Holds the fanfare's notes and adds 84, the next step up, which is mixed louder so that it
    // carries the tune. The chord ends at 2.15 s, within the 2.2 s clip.
    for (int note : {72, 76, 79, 84}) {
        clip.Mix(Synth::Tone({.frequency = Synth::MidiToFrequency(note),
                              .seconds = 1.7,
                              .attack = 0.03,
                              .decay = 1.2,
                              .release = 0.4,
                              .partials = brass,
                              .vibratoDepth = 0.004f}),
                 At(0.45), note == 84 ? 0.8f : 0.45f);
    }
    // The index wraps after three, so the notes run 96, 100, 104 and then repeat, quietly, over
    // the chord.
    for (int i = 0; i < 6; ++i)
        clip.Mix(Bell(Synth::MidiToFrequency(96 + (i % 3) * 4), 0.5, 0.15), At(0.5 + 0.12 * i), 0.25f);
    return Finished(clip, 0.7f);
}

AudioClip SoundEffects::Lose() {
    AudioClip clip = AudioClip::OfSeconds(1.9);
    std::vector<Partial> muted{{1.0f, 1.0f}, {2.0f, 0.35f}, {3.0f, 0.15f}};
    int notes[] = {67, 66, 65};
    // Each note lasts 0.36 s of its 0.38 s slot, so a 20 ms gap separates the falling semitones.
    for (int i = 0; i < 3; ++i) {
        clip.Mix(Synth::Tone({.frequency = Synth::MidiToFrequency(notes[i]),
                              .seconds = 0.36,
                              .attack = 0.02,
                              .decay = 0.5,
                              .release = 0.08,
                              .partials = muted}),
                 At(0.38 * i), 0.8f);
    }
    // Starts at 3 * 0.38 = 1.14 s, where a fourth note of the loop would fall. It takes one more
    // semitone down to 64, then slides to 62 with a vibrato three times as deep as in Win.
    clip.Mix(Synth::Tone({.frequency = Synth::MidiToFrequency(64),
                          .endFrequency = Synth::MidiToFrequency(62),
                          .seconds = 0.8,
                          .attack = 0.02,
                          .decay = 0.9,
                          .release = 0.25,
                          .partials = muted,
                          .vibratoDepth = 0.012f,
                          .vibratoRate = 6.0f}),
             At(1.14), 0.85f);
    return Finished(clip, 0.6f);
}

// Falls four semitones, where TokenSafeArea rises, and its wider gap lets the two notes be heard
// apart.
AudioClip SoundEffects::TurnAlert() { return TwoBells(81, 77, 0.18, 0.8, 0.55f); }

AudioClip SoundEffects::CountdownTick() {
    AudioClip clip = AudioClip::OfSeconds(0.1);
    clip.Mix(Synth::Tone({.frequency = 1500,
                          .seconds = 0.08,
                          .attack = 0.001,
                          .decay = 0.015,
                          .release = 0.02,
                          .partials = {{1.0f, 1.0f}, {2.4f, 0.3f}}}),
             0, 1.0f);
    clip.Mix(synth_.NoiseBurst(0.02, 3500, 2.0f, 0.004), 0, 0.4f);
    return Finished(clip, 0.5f);
}

AudioClip SoundEffects::ChatPop() {
    AudioClip clip = AudioClip::OfSeconds(0.16);
    // The rising glide, a little over an octave, makes the pop. With no noise layer, this sound
    // leaves synth_ untouched.
    clip.Mix(Synth::Tone({.frequency = 420,
                          .endFrequency = 980,
                          .seconds = 0.12,
                          .attack = 0.003,
                          .decay = 0.05,
                          .release = 0.03,
                          .partials = {{1.0f, 1.0f}, {2.0f, 0.2f}}}),
             0, 1.0f);
    return Finished(clip, 0.5f);
}

AudioClip SoundEffects::GiftSparkle() {
    AudioClip clip = AudioClip::OfSeconds(1.0);
    for (int i = 0; i < 9; ++i) {
        // NextUnit stays below 1, so the cast yields 0 to 9 and the notes run from 91 to 100.
        int note = 91 + static_cast<int>(synth_.NextUnit() * 10.0f);
        // The ninth bell starts at 0.56 s with gain 0.28 and ends at 0.91 s, inside the one-second
        // clip.
        clip.Mix(Bell(Synth::MidiToFrequency(note), 0.35, 0.1), At(0.07 * i), 0.6f - 0.04f * i);
    }
    return Finished(clip, 0.5f);
}

}  // namespace assetgen
