/*
 * Converts points between a node's local position, the frame of another node and design space.
 * Both local-position functions first bring the point into the parent's coordinates, then take off
 * the anchor's offset from the parent's pivot.
 */
#include "match/WorldPlacement.h"

#include "platform/Node.h"

namespace {

// The map from `node`'s coordinates to `frame`'s.
platform::Affine MatrixInFrame(const platform::Node& node, const platform::Node& frame) {
    platform::Affine matrix;
    for (const platform::Node* step = &node; step; step = step->Parent()) {
        if (step == &frame) return matrix;
        // The parent's matrix goes on the left because the node's own is applied first. Reaching
        // the frame ends the walk before the frame's own matrix is mixed in.
        matrix = step->LocalMatrix() * matrix;
    }
    // The frame is no ancestor, so the way leads up to design space and back down.
    return frame.WorldMatrix().Inverse() * node.WorldMatrix();
}

// The local position whose placement in the parent is `inParent`.
platform::Vec2 LocalPositionFromParentPoint(const platform::Node& node, const platform::Node& parent,
                                            platform::Vec2 inParent) {
    const platform::RectTransform& rect = node.Rect();
    platform::Vec2 anchor = rect.fillParent ? platform::Vec2{0.5, 0.5} : rect.anchor;
    // For a parent 200 wide with pivot 0.5, an anchor at 0 lies at -100, so the parent point -100
    // gives local 0.
    return inParent - (anchor - parent.Rect().pivot) * parent.Size();
}

}  // namespace

platform::Vec2 PointInFrame(const platform::Node& frame, platform::Vec2 worldPosition) {
    return frame.WorldMatrix().Inverse().Apply(worldPosition);
}

platform::Vec2 PositionInFrame(const platform::Node& node, const platform::Node& frame) {
    return MatrixInFrame(node, frame).Apply({0, 0});
}

platform::Vec2 LocalPositionAt(const platform::Node& node, platform::Vec2 worldPosition) {
    const platform::Node* parent = node.Parent();
    if (!parent) return worldPosition;
    return LocalPositionFromParentPoint(node, *parent, PointInFrame(*parent, worldPosition));
}

platform::Vec2 LocalPositionFor(const platform::Node& node, const platform::Node& frame, platform::Vec2 framePoint) {
    const platform::Node* parent = node.Parent();
    if (!parent) return frame.WorldMatrix().Apply(framePoint);
    platform::Vec2 inParent = MatrixInFrame(*parent, frame).Inverse().Apply(framePoint);
    return LocalPositionFromParentPoint(node, *parent, inParent);
}
