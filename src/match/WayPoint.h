#pragma once

#include "platform/Geometry.h"

// One point of a seat's path: where a token standing there is drawn, and its drawing layer (points lower on
// the board are drawn in front, so pawns overlap as they would standing on a table).
struct WayPoint {
    platform::Vec2 pos;
    int layer = 0;
};
