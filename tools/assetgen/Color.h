#pragma once

#include <cstdint>

namespace assetgen {

// A colour with straight (not premultiplied) alpha, every channel 0..1 in sRGB.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    static Color Hex(std::uint32_t rgb, float alpha = 1.0f);
    static Color Transparent() { return {}; }
    static Color White(float alpha = 1.0f) { return {1.0f, 1.0f, 1.0f, alpha}; }
    static Color Black(float alpha = 1.0f) { return {0.0f, 0.0f, 0.0f, alpha}; }

    Color Mixed(Color other, float amount) const;
    Color Lighter(float amount) const { return Mixed(White(a), amount); }
    Color Darker(float amount) const { return Mixed(Black(a), amount); }
    Color Desaturated(float amount) const;
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
};

}  // namespace assetgen
