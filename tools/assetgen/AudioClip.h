#pragma once

#include <cstddef>
#include <vector>

namespace assetgen {

// A mono sound being synthesized, as float samples at the game's one sample rate.
class AudioClip {
public:
    static constexpr int kSampleRate = 44100;

    explicit AudioClip(std::size_t sampleCount = 0) : samples_(sampleCount, 0.0f) {}
    static AudioClip OfSeconds(double seconds);

    std::size_t SampleCount() const { return samples_.size(); }
    double Seconds() const { return static_cast<double>(samples_.size()) / kSampleRate; }
    float& operator[](std::size_t index) { return samples_[index]; }
    float operator[](std::size_t index) const { return samples_[index]; }
    const std::vector<float>& Samples() const { return samples_; }

    // Mixes another clip in from the given sample; samples past the end are dropped, or wrap
    // around to the start when the clip is a loop, so a loop's seam is as smooth as its middle.
    void Mix(const AudioClip& other, std::size_t startSample, float gain, bool wrapAround = false);
    float Peak() const;
    void ScaleToPeak(float peak);
    // Short fades at both ends so a one-shot sound neither starts nor stops with a click.
    void FadeEdges(double fadeInSeconds, double fadeOutSeconds);

private:
    std::vector<float> samples_;
};

}  // namespace assetgen
