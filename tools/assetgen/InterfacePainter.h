#pragma once

#include "tools/assetgen/AssetCatalog.h"
#include "tools/assetgen/Canvas.h"

#include <string>
#include <vector>

namespace assetgen {

// A button colour: its name in picture names and its face colour.
struct ButtonStyle {
    std::string name;
    Color face;
};

// Draws the screens' building blocks: buttons, panels, fields, switches, bars, frames and backdrop.
// Everything the engine stretches is drawn with its corners inside the slice border it declares.
class InterfacePainter {
public:
    static constexpr SliceBorder kButtonSlice{40, 38, 40, 46};
    static constexpr SliceBorder kPanelSlice = SliceBorder{60, 60, 60, 60};
    static constexpr SliceBorder kCardSlice = SliceBorder{34, 34, 34, 34};
    static constexpr SliceBorder kInputSlice = SliceBorder{26, 26, 26, 26};
    static constexpr SliceBorder kBarSlice = SliceBorder{20, 19, 20, 19};
    static constexpr SliceBorder kBubbleSlice = SliceBorder{40, 34, 34, 52};
    static constexpr SliceBorder kHeaderSlice = SliceBorder{8, 8, 8, 24};
    static constexpr SliceBorder kTabSlice = SliceBorder{28, 28, 28, 28};

    static std::vector<ButtonStyle> ButtonStyles();
    static Canvas PaintButton(Color face, bool isPressed);
    static Canvas PaintPanel();
    static Canvas PaintDarkPanel();
    static Canvas PaintCard();
    static Canvas PaintInput();
    static Canvas PaintToggle(bool isOn);
    static Canvas PaintBarFrame();
    static Canvas PaintBarFill();
    static Canvas PaintBackground();
    static Canvas PaintPhotoFrame();
    static Canvas PaintPhotoMask();
    static Canvas PaintWhite();
    static Canvas PaintCircle();
    static Canvas PaintGlow();
    static Canvas PaintChatBubble();
    static Canvas PaintHeader();
    static Canvas PaintDivider();
    static Canvas PaintSpinner();
    static Canvas PaintCheckbox(bool isChecked);
    static Canvas PaintTab(bool isSelected);
};

}  // namespace assetgen
