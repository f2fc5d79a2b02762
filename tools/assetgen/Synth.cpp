/*
 * Computes clips sample by sample, either from summed sine partials or from filtered noise. Tone
 * depends only on its spec. NoiseBurst and NextUnit share one generator state, so each call shifts
 * the values that later ones get.
 */
#include "tools/assetgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The three stages multiply. Decay counts from the end of the attack, so at attack + decay the
// level is about 37 percent, before any release.
double EnvelopeAt(const ToneSpec& spec, double time) {
    double level = spec.attack > 0.0 ? std::min(1.0, time / spec.attack) : 1.0;
    if (spec.decay > 0.0 && time > spec.attack) level *= std::exp(-(time - spec.attack) / spec.decay);
    double untilEnd = spec.seconds - time;
    if (spec.release > 0.0 && untilEnd < spec.release) level *= std::max(0.0, untilEnd / spec.release);
    return level;
}

}  // namespace

AudioClip Synth::Tone(const ToneSpec& spec) {
    AudioClip clip = AudioClip::OfSeconds(spec.seconds);
    double phase = 0.0;
    for (std::size_t i = 0; i < clip.SampleCount(); ++i) {
        double time = static_cast<double>(i) / AudioClip::kSampleRate;
        double along = time / spec.seconds;
        // Glides by equal ratios in equal times, as pitch is heard: 1900 to 1200 Hz passes about
        // 1510 Hz halfway.
        double frequency = spec.endFrequency > 0.0f
                               ? spec.frequency * std::pow(spec.endFrequency / spec.frequency, along)
                               : spec.frequency;
        double vibratoWeight = std::min(1.0, time / 0.25);
        frequency *= 1.0 + spec.vibratoDepth * vibratoWeight * std::sin(kTwoPi * spec.vibratoRate * time);
        // Summed step by step because the frequency changes; frequency times time would make the
        // phase jump.
        phase += kTwoPi * frequency / AudioClip::kSampleRate;
        double value = 0.0;
        for (const Partial& partial : spec.partials) value += partial.gain * std::sin(phase * partial.ratio);
        clip[i] = static_cast<float>(value * EnvelopeAt(spec, time));
    }
    return clip;
}

float Synth::MidiToFrequency(int midiNote) {
    // Note 69 is 440 Hz and twelve more double it, so 81 gives 880 Hz.
    return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f);
}

AudioClip Synth::NoiseBurst(double seconds, float centreFrequency, float quality, double decay) {
    AudioClip clip = AudioClip::OfSeconds(seconds);
    // A band-pass biquad (constant peak gain), coefficients from the usual bilinear design.
    double omega = kTwoPi * centreFrequency / AudioClip::kSampleRate;
    double alpha = std::sin(omega) / (2.0 * quality);
    double norm = 1.0 + alpha;
    // This design's b1 is zero, so x1 is missing from the sum below and is kept only to become x2.
    double b0 = alpha / norm, b2 = -alpha / norm, a1 = -2.0 * std::cos(omega) / norm, a2 = (1.0 - alpha) / norm;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < clip.SampleCount(); ++i) {
        double x = NextNoise();
        double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        double time = static_cast<double>(i) / AudioClip::kSampleRate;
        double envelope = std::min(1.0, time / 0.001) * std::exp(-time / decay);
        clip[i] = static_cast<float>(y * envelope);
    }
    // The decay never quite reaches zero, so the tail is faded: 4 ms for a 20 ms burst.
    clip.FadeEdges(0.0, std::min(0.005, seconds * 0.2));
    return clip;
}

float Synth::NextUnit() {
    // Zero would map to itself for ever, hence the constructor's replacement of a zero seed.
    noiseState_ ^= noiseState_ << 13;
    noiseState_ ^= noiseState_ >> 17;
    noiseState_ ^= noiseState_ << 5;
    // Keeping 24 bits lets the float hold the value exactly, so it cannot round up to 1.
    return static_cast<float>(noiseState_ >> 8) / static_cast<float>(1u << 24);
}

float Synth::NextNoise() { return NextUnit() * 2.0f - 1.0f; }

}  // namespace assetgen
