/*
 * Resizes an RGBA picture by copying whole pixels without blending, so the result contains no
 * colours absent from the source.
 */
#include "platform/ImageScaling.h"

#include <algorithm>
#include <cstring>

namespace platform {

DecodedImage ScaleNearest(const DecodedImage& source, int width, int height) {
    DecodedImage scaled;
    if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return scaled;
    scaled.width = width;
    scaled.height = height;
    scaled.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // The half picks the new pixel's centre: shrinking 4 rows to 2 takes rows 1 and 3, and
        // enlarging 2 to 4 takes 0, 0, 1, 1. The minimum keeps rounding inside the source.
        int sourceY = std::min(source.height - 1, static_cast<int>((y + 0.5) * source.height / height));
        for (int x = 0; x < width; ++x) {
            int sourceX = std::min(source.width - 1, static_cast<int>((x + 0.5) * source.width / width));
            const std::uint8_t* from = &source.rgba[(static_cast<std::size_t>(sourceY) * source.width + sourceX) * 4];
            std::memcpy(&scaled.rgba[(static_cast<std::size_t>(y) * width + x) * 4], from, 4);
        }
    }
    return scaled;
}

}  // namespace platform
