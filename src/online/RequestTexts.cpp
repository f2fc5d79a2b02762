/*
 * Turns the board colour and the quick-mode flag into the fixed words that request bodies carry,
 * keeping no state between calls.
 */
#include "online/RequestTexts.h"

namespace RequestTexts {

std::string ColorText(BoardColors color) {
    switch (color) {
        case BoardColors::BLUE: return "Blue";
        case BoardColors::YELLOW: return "Yellow";
        case BoardColors::GREEN: return "Green";
        default: return "Red";
    }
}

std::string GameModeText(bool isQuickMode) { return isQuickMode ? "Quick" : "Classic"; }

}  // namespace RequestTexts
