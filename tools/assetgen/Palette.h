#pragma once

#include "tools/assetgen/Color.h"

#include <array>
#include <string>

namespace assetgen {

// The seat colours in the game's own order; a board's seats follow this order from its colour.
enum class BoardColor { BLUE, YELLOW, GREEN, RED };

// Every colour the art uses, so that board, tokens, dice and screens agree.
class Palette {
public:
    static constexpr std::array<BoardColor, 4> kBoardColors{BoardColor::BLUE, BoardColor::YELLOW, BoardColor::GREEN,
                                                            BoardColor::RED};

    static std::string Name(BoardColor color);
    static Color Of(BoardColor color);
    // The colour that follows `color` by `steps` seats, wrapping after RED.
    static BoardColor Following(BoardColor color, int steps);

    static Color NightDeep() { return Color::Hex(0x140F3C); }
    static Color NightPurple() { return Color::Hex(0x3A2490); }
    static Color Navy() { return Color::Hex(0x1D2B64); }
    static Color NavyLight() { return Color::Hex(0x2E3F86); }
    static Color Gold() { return Color::Hex(0xFFC83D); }
    static Color GoldDeep() { return Color::Hex(0xD98E04); }
    static Color GoldLight() { return Color::Hex(0xFFE9A3); }
    static Color PanelWhite() { return Color::Hex(0xFFFFFF); }
    static Color PanelMist() { return Color::Hex(0xEEF1F8); }
    static Color Line() { return Color::Hex(0xC7CCDA); }
    static Color Ink() { return Color::Hex(0x262A40); }
    static Color Shadow(float alpha = 0.35f) { return Color::Hex(0x0A0820, alpha); }
    static Color Skin(int tone);
};

}  // namespace assetgen
