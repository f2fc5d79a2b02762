/*
 * Sample arithmetic for clips under construction: mixing, levelling and fading, done in place on
 * the clip's own buffer, whose length these methods leave unchanged.
 */
#include "tools/assetgen/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

AudioClip AudioClip::OfSeconds(double seconds) {
    // Rounds to the nearest sample, so 0.1 seconds gives 4410 even if the product falls slightly
    // below it.
    return AudioClip(static_cast<std::size_t>(std::lround(seconds * kSampleRate)));
}

void AudioClip::Mix(const AudioClip& other, std::size_t startSample, float gain, bool wrapAround) {
    if (samples_.empty()) return;
    for (std::size_t i = 0; i < other.samples_.size(); ++i) {
        std::size_t target = startSample + i;
        if (target >= samples_.size()) {
            if (!wrapAround) return;
            // In a loop of 100 samples, a clip mixed in at 95 puts its sample 7 at 102, which
            // wraps to 2.
            target %= samples_.size();
        }
        samples_[target] += other.samples_[i] * gain;
    }
}

float AudioClip::Peak() const {
    float peak = 0.0f;
    for (float sample : samples_) peak = std::max(peak, std::abs(sample));
    return peak;
}

void AudioClip::ScaleToPeak(float peak) {
    float current = Peak();
    // A silent clip stays silent; this also avoids dividing by zero.
    if (current <= 0.0f) return;
    float factor = peak / current;
    for (float& sample : samples_) sample *= factor;
}

void AudioClip::FadeEdges(double fadeInSeconds, double fadeOutSeconds) {
    std::size_t fadeIn = std::min(samples_.size(), static_cast<std::size_t>(fadeInSeconds * kSampleRate));
    std::size_t fadeOut = std::min(samples_.size(), static_cast<std::size_t>(fadeOutSeconds * kSampleRate));
    for (std::size_t i = 0; i < fadeIn; ++i) samples_[i] *= static_cast<float>(i) / static_cast<float>(fadeIn);
    // Counts back from the end, so the very last sample is multiplied by zero.
    for (std::size_t i = 0; i < fadeOut; ++i)
        samples_[samples_.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fadeOut);
}

}  // namespace assetgen
