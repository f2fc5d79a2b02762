#pragma once

#include "tools/assetgen/Color.h"
#include "tools/assetgen/Paint.h"
#include "tools/assetgen/Shape.h"

#include <cstdint>
#include <vector>

namespace assetgen {

// A picture being drawn: premultiplied RGBA floats, composited source-over.
class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Vec2 Size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    Vec2 Centre() const { return Size() * 0.5f; }

    // Coverage ramps over `feather` pixels across the edge: 1 gives a crisp anti-aliased edge,
    // larger values give glows and soft shadows from the same shape.
    void Fill(const Shape& shape, const Paint& paint, float opacity = 1.0f, float feather = 1.0f);
    // Composites another picture with its top-left corner at a whole-pixel offset.
    void Draw(const Canvas& layer, int left, int top, float opacity = 1.0f);
    // Adds weight times another picture of the same size: averaging renders gives motion blur.
    void Accumulate(const Canvas& other, float weight);
    // Keeps only what lies inside the shape, with an anti-aliased edge.
    void ClipTo(const Shape& shape);

    Color PixelAt(int x, int y) const;
    std::vector<std::uint8_t> ToRgba8() const;

private:
    void BlendPremultiplied(std::size_t index, Color source);

    int width_;
    int height_;
    std::vector<Color> pixels_;
};

}  // namespace assetgen
