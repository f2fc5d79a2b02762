/*
 * Clamps a scroll offset to the content's overflow and moves the content by it, working out the
 * range afresh from the current sizes on each call.
 */
#include "platform/ScrollView.h"

#include "platform/Node.h"

#include <algorithm>

namespace platform {

Node* ScrollView::Content() const { return GetNode().Find("Content"); }

double ScrollView::MaxOffset() const {
    Node* content = Content();
    if (!content) return 0;
    Vec2 view = GetNode().Size();
    Vec2 inner = content->Size();
    // Content 900 tall in a view of 600 gives 300; content that fits gives 0.
    return std::max(0.0, vertical_ ? inner.y - view.y : inner.x - view.x);
}

double ScrollView::NormalizedPosition() const {
    double range = MaxOffset();
    // Without a range this is 0, which avoids a division by zero.
    return range > 0 ? offset_ / range : 0;
}

void ScrollView::SetOffset(double offset) {
    offset_ = std::clamp(offset, 0.0, MaxOffset());
    PlaceContent();
}

void ScrollView::PlaceContent() {
    Node* content = Content();
    if (!content) return;
    RectTransform& rect = content->Rect();
    if (vertical_) {
        rect.anchor = {0.5, 1};
        rect.pivot = {0.5, 1};
        rect.position = {0, offset_};
    } else {
        rect.anchor = {0, 0.5};
        rect.pivot = {0, 0.5};
        rect.position = {-offset_, 0};
    }
}

}  // namespace platform
