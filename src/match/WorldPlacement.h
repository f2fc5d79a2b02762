#pragma once

#include "platform/Geometry.h"

namespace platform {
class Node;
}

// Paths, yards and stack slots are points in the board's own frame, so they stay true while the board
// shakes or is scaled to the screen; a node is moved by its local position. These turn one into the other.

// The design-space point `worldPosition` in `frame`'s own coordinates.
platform::Vec2 PointInFrame(const platform::Node& frame, platform::Vec2 worldPosition);

// Where `node`'s pivot stands in `frame`'s coordinates. Walks only up to the frame when it is an ancestor,
// which the stack layout asks for every token after every turn.
platform::Vec2 PositionInFrame(const platform::Node& node, const platform::Node& frame);

// The local position that puts `node`'s pivot on a design-space point, wherever the node's parent is.
platform::Vec2 LocalPositionAt(const platform::Node& node, platform::Vec2 worldPosition);

// The local position that puts `node`'s pivot on `framePoint` of `frame`.
platform::Vec2 LocalPositionFor(const platform::Node& node, const platform::Node& frame, platform::Vec2 framePoint);
