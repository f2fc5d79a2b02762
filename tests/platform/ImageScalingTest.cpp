/*
 * Scales small images whose pixels record their own coordinates, so the result shows which source
 * pixel each one was copied from.
 */
#include "platform/ImageScaling.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Pixel (x, y) has red x and green y.
DecodedImage Gradient(int width, int height) {
    // Filling with 255 leaves blue and alpha at full. Coordinates are stored in one byte, so
    // neither side may exceed 256 pixels.
    DecodedImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 255)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.rgba[(static_cast<std::size_t>(y) * width + x) * 4] = static_cast<std::uint8_t>(x);
            image.rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 1] = static_cast<std::uint8_t>(y);
        }
    }
    return image;
}

std::pair<int, int> SourceOf(const DecodedImage& image, int x, int y) {
    const std::uint8_t* pixel = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return {pixel[0], pixel[1]};
}

TEST(ImageScalingTest, EachPixelTakesTheSourcePixelUnderItsCentre) {
    // Halving 4 to 2 puts the centres at 0.5 * 2 = 1 and 1.5 * 2 = 3, and the single row's centre
    // at 0.5 * 2 = 1.
    DecodedImage smaller = ScaleNearest(Gradient(4, 2), 2, 1);
    ASSERT_EQ(smaller.width, 2);
    ASSERT_EQ(smaller.height, 1);
    EXPECT_EQ(SourceOf(smaller, 0, 0), std::make_pair(1, 1));
    EXPECT_EQ(SourceOf(smaller, 1, 0), std::make_pair(3, 1));
    // Doubling 2 to 4 puts the centres at 0.25, 0.75, 1.25 and 1.75, which round down to 0, 0, 1,
    // 1.
    DecodedImage larger = ScaleNearest(Gradient(2, 1), 4, 2);
    EXPECT_EQ(SourceOf(larger, 0, 1), std::make_pair(0, 0));
    EXPECT_EQ(SourceOf(larger, 1, 1), std::make_pair(0, 0));
    EXPECT_EQ(SourceOf(larger, 2, 0), std::make_pair(1, 0));
    EXPECT_EQ(SourceOf(larger, 3, 0), std::make_pair(1, 0));
    // A zero side gives an image without pixels.
    EXPECT_EQ(ScaleNearest(Gradient(2, 2), 0, 5).rgba.size(), 0u);
}

}  // namespace
}  // namespace platform
