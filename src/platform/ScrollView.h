#pragma once

#include "platform/Component.h"
#include "platform/Geometry.h"

namespace platform {

class Node;

// A window onto a taller (or wider) child "Content": drags and the mouse wheel scroll the content, which is
// drawn clipped to the view's rectangle. The content's top edge starts at the view's top edge.
class ScrollView : public Component {
public:
    ScrollView() = default;

    bool IsVertical() const { return vertical_; }
    void SetVertical(bool vertical) { vertical_ = vertical; }
    // Scrolled distance in design pixels from the start, within [0, MaxOffset()].
    double Offset() const { return offset_; }
    void SetOffset(double offset);
    void ScrollBy(double distance) { SetOffset(offset_ + distance); }
    double MaxOffset() const;
    // 0 at the start, 1 at the end.
    double NormalizedPosition() const;
    Node* Content() const;

    void Awake() override { SetOffset(0); }
    bool IsTapTarget() const override { return true; }

private:
    void PlaceContent();

    bool vertical_ = true;
    double offset_ = 0;
};

}  // namespace platform
