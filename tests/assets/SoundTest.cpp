/*
 * Measures the composed music loop and the sound effects as sample data, without playing them. The
 * music is composed once for its suite, and its tests look at length, level and the seam where the
 * last sample is followed by the first. The effects are made one by one by name and held to limits
 * on length, peak and silence at both ends.
 */
#include "tools/assetgen/MusicLoop.h"
#include "tools/assetgen/SoundEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

// Gives the average level of a stretch of the clip. The count must not be zero, and the stretch
// has to end within the clip.
double RootMeanSquare(const AudioClip& clip, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) sum += static_cast<double>(clip[i]) * clip[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// Gives the largest jump between neighbouring samples, or 0 for a clip with fewer than two.
float LargestStep(const AudioClip& clip) {
    float largest = 0.0f;
    for (std::size_t i = 1; i < clip.SampleCount(); ++i) largest = std::max(largest, std::abs(clip[i] - clip[i - 1]));
    return largest;
}

class MusicLoopTest : public testing::Test {
protected:
    static void SetUpTestSuite() { music_ = new AudioClip(MusicLoop().Compose()); }
    static void TearDownTestSuite() {
        delete music_;
        music_ = nullptr;
    }
    static AudioClip* music_;
};

AudioClip* MusicLoopTest::music_ = nullptr;

TEST_F(MusicLoopTest, LastsBetweenTwentyAndFortySecondsAndNeverClips) {
    EXPECT_GE(music_->Seconds(), 20.0);
    EXPECT_LE(music_->Seconds(), 40.0);
    EXPECT_LT(music_->Peak(), 0.95f);
    EXPECT_GT(music_->Peak(), 0.3f);
}

TEST_F(MusicLoopTest, SeamJumpsNoMoreThanAnyStepInsideTheLoop) {
    const AudioClip& loop = *music_;
    float seam = std::abs(loop[0] - loop[loop.SampleCount() - 1]);
    EXPECT_LE(seam, LargestStep(loop));
    // Steps of a smooth signal are far below its level; a click at the seam would stand out.
    EXPECT_LT(seam, 0.05f);
}

TEST_F(MusicLoopTest, LoudnessIsTheSameOnBothSidesOfTheSeam) {
    const AudioClip& loop = *music_;
    // A fifth of a second, 8820 samples at 44100 a second.
    std::size_t window = AudioClip::kSampleRate / 5;
    double end = RootMeanSquare(loop, loop.SampleCount() - window, window);
    double start = RootMeanSquare(loop, 0, window);
    EXPECT_GT(end, 0.01) << "the loop does not fade out";
    EXPECT_GT(start, 0.01) << "the loop does not fade in";
    // Dividing the larger by the smaller makes the limit work in both directions; 2.5 is about 8
    // dB.
    EXPECT_LT(std::max(end, start) / std::min(end, start), 2.5);
}

TEST(SoundEffectsTest, EveryEffectIsShortCleanAndStartsAndEndsInSilence) {
    SoundEffects effects;
    for (const std::string& name : SoundEffects::Names()) {
        AudioClip clip = effects.Make(name);
        ASSERT_GT(clip.SampleCount(), 0u) << name;
        EXPECT_LE(clip.Seconds(), 2.5) << name;
        EXPECT_LT(clip.Peak(), 0.95f) << name;
        EXPECT_GT(clip.Peak(), 0.2f) << name;
        // A clip that starts or ends away from zero makes the output jump there, which is heard as
        // a click.
        EXPECT_LT(std::abs(clip[0]), 0.01f) << name;
        EXPECT_LT(std::abs(clip[clip.SampleCount() - 1]), 0.01f) << name;
    }
}

TEST(SoundEffectsTest, UnknownEffectIsEmpty) {
    SoundEffects effects;
    // An unknown name gives a clip without samples, the case the test above rules out before it
    // reads the first and last sample.
    EXPECT_EQ(effects.Make("NoSuchSound").SampleCount(), 0u);
}

}  // namespace
}  // namespace assetgen
