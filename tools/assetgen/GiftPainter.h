#pragma once

#include "tools/assetgen/Canvas.h"

#include <string>
#include <vector>

namespace assetgen {

// Draws the gifts players send each other during an online match.
class GiftPainter {
public:
    static constexpr int kGiftSize = 192;

    // Picture names under "Gift/"; a gift message carries the name.
    static std::vector<std::string> GiftNames();
    // False for an unknown name.
    static bool Paint(const std::string& name, Canvas& canvas);
};

}  // namespace assetgen
