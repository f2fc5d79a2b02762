#include "tools/assetgen/Canvas.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

float CoverageAt(float distance, float feather) {
    float ramp = std::clamp(0.5f - distance / feather, 0.0f, 1.0f);
    if (feather <= 1.0f) return ramp;
    return ramp * ramp * (3.0f - 2.0f * ramp);
}

std::uint8_t ToByte(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

void Canvas::Fill(const Shape& shape, const Paint& paint, float opacity, float feather) {
    Bounds area = shape.GetBounds().Expanded(feather);
    int left = std::max(0, static_cast<int>(std::floor(area.minX)));
    int top = std::max(0, static_cast<int>(std::floor(area.minY)));
    int right = std::min(width_, static_cast<int>(std::ceil(area.maxX)) + 1);
    int bottom = std::min(height_, static_cast<int>(std::ceil(area.maxY)) + 1);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            Vec2 point{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            float coverage = CoverageAt(shape.Distance(point), feather) * opacity;
            if (coverage <= 0.0f) continue;
            Color color = paint.At(point);
            float alpha = color.a * coverage;
            BlendPremultiplied(
                static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x),
                {color.r * alpha, color.g * alpha, color.b * alpha, alpha});
        }
    }
}

void Canvas::Draw(const Canvas& layer, int left, int top, float opacity) {
    for (int y = 0; y < layer.height_; ++y) {
        int targetY = top + y;
        if (targetY < 0 || targetY >= height_) continue;
        for (int x = 0; x < layer.width_; ++x) {
            int targetX = left + x;
            if (targetX < 0 || targetX >= width_) continue;
            Color source = layer.pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(layer.width_) +
                                         static_cast<std::size_t>(x)];
            if (source.a <= 0.0f) continue;
            BlendPremultiplied(static_cast<std::size_t>(targetY) * static_cast<std::size_t>(width_) +
                                   static_cast<std::size_t>(targetX),
                               {source.r * opacity, source.g * opacity, source.b * opacity, source.a * opacity});
        }
    }
}

void Canvas::Accumulate(const Canvas& other, float weight) {
    std::size_t count = std::min(pixels_.size(), other.pixels_.size());
    for (std::size_t i = 0; i < count; ++i) {
        pixels_[i].r += other.pixels_[i].r * weight;
        pixels_[i].g += other.pixels_[i].g * weight;
        pixels_[i].b += other.pixels_[i].b * weight;
        pixels_[i].a += other.pixels_[i].a * weight;
    }
}

void Canvas::ClipTo(const Shape& shape) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            Color& pixel =
                pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
            if (pixel.a <= 0.0f) continue;
            float keep = CoverageAt(shape.Distance({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}), 1.0f);
            pixel = {pixel.r * keep, pixel.g * keep, pixel.b * keep, pixel.a * keep};
        }
    }
}

Color Canvas::PixelAt(int x, int y) const {
    const Color& pixel =
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    if (pixel.a <= 0.0f) return Color::Transparent();
    return {pixel.r / pixel.a, pixel.g / pixel.a, pixel.b / pixel.a, pixel.a};
}

std::vector<std::uint8_t> Canvas::ToRgba8() const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pixels_.size() * 4);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            Color color = PixelAt(x, y);
            bytes.insert(bytes.end(), {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)});
        }
    }
    return bytes;
}

void Canvas::BlendPremultiplied(std::size_t index, Color source) {
    Color& target = pixels_[index];
    float keep = 1.0f - source.a;
    target = {source.r + target.r * keep, source.g + target.g * keep, source.b + target.b * keep,
              source.a + target.a * keep};
}

}  // namespace assetgen
