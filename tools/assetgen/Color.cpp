#include "tools/assetgen/Color.h"

namespace assetgen {

Color Color::Hex(std::uint32_t rgb, float alpha) {
    auto channel = [rgb](int shift) { return static_cast<float>((rgb >> shift) & 0xFFu) / 255.0f; };
    return {channel(16), channel(8), channel(0), alpha};
}

Color Color::Mixed(Color other, float amount) const {
    auto mix = [amount](float from, float to) { return from + (to - from) * amount; };
    return {mix(r, other.r), mix(g, other.g), mix(b, other.b), mix(a, other.a)};
}

Color Color::Desaturated(float amount) const {
    float grey = 0.299f * r + 0.587f * g + 0.114f * b;
    return Mixed({grey, grey, grey, a}, amount);
}

}  // namespace assetgen
