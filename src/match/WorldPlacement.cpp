#include "match/WorldPlacement.h"

#include "platform/Node.h"

platform::Vec2 PointInFrame(const platform::Node& frame, platform::Vec2 worldPosition) {
    return frame.WorldMatrix().Inverse().Apply(worldPosition);
}

platform::Vec2 LocalPositionAt(const platform::Node& node, platform::Vec2 worldPosition) {
    const platform::Node* parent = node.Parent();
    if (!parent) return worldPosition;
    platform::Vec2 inParent = PointInFrame(*parent, worldPosition);
    const platform::RectTransform& rect = node.Rect();
    platform::Vec2 anchor = rect.fillParent ? platform::Vec2{0.5, 0.5} : rect.anchor;
    return inParent - (anchor - parent->Rect().pivot) * parent->Size();
}

platform::Vec2 LocalPositionFor(const platform::Node& node, const platform::Node& frame, platform::Vec2 framePoint) {
    return LocalPositionAt(node, frame.WorldMatrix().Apply(framePoint));
}
