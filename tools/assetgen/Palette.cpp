/*
 * Maps the four seat colours to names and shades, steps round them in seat order, and picks skin
 * shades by number.
 */
#include "tools/assetgen/Palette.h"

namespace assetgen {

std::string Palette::Name(BoardColor color) {
    switch (color) {
        case BoardColor::BLUE: return "BLUE";
        case BoardColor::YELLOW: return "YELLOW";
        case BoardColor::GREEN: return "GREEN";
        case BoardColor::RED: return "RED";
    }
    return "BLUE";
}

Color Palette::Of(BoardColor color) {
    switch (color) {
        case BoardColor::BLUE: return Color::Hex(0x2F7DE1);
        case BoardColor::YELLOW: return Color::Hex(0xF5C518);
        case BoardColor::GREEN: return Color::Hex(0x2EB85C);
        case BoardColor::RED: return Color::Hex(0xE53935);
    }
    return Color::Hex(0x2F7DE1);
}

BoardColor Palette::Following(BoardColor color, int steps) {
    // The remainder keeps its sign in C++, so one step back from BLUE gives -1, and adding 4 makes
    // that 3, RED. This relies on kBoardColors having the enum's order.
    int index = (static_cast<int>(color) + steps) % 4;
    return kBoardColors[static_cast<std::size_t>(index < 0 ? index + 4 : index)];
}

Color Palette::Skin(int tone) {
    static constexpr std::array<std::uint32_t, 5> kTones{0xFFDDC1, 0xF3C29B, 0xD9A06F, 0xB07849, 0x7E4E2E};
    // Tones past the last start again, so 7 picks index 2.
    return Color::Hex(kTones[static_cast<std::size_t>(tone) % kTones.size()]);
}

}  // namespace assetgen
