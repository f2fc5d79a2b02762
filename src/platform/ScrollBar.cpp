/*
 * Keeps a value from 0 to 1 and moves the handle to match, calling the change handler last, once
 * value and handle agree.
 */
#include "platform/ScrollBar.h"

#include "platform/Node.h"

#include <algorithm>

namespace platform {

void ScrollBar::SetValue(double value) {
    double clamped = std::clamp(value, 0.0, 1.0);
    // Steps of 1/8 added eight times must land exactly on 1, not a hair below it.
    if (std::abs(clamped - 1.0) < 1e-9) clamped = 1.0;
    if (std::abs(clamped) < 1e-9) clamped = 0.0;
    // An unchanged value ends here, so a handler may set the same value again without recursing.
    if (clamped == value_) return;
    value_ = clamped;
    PlaceHandle();
    if (onValueChanged_) onValueChanged_(value_);
}

void ScrollBar::PlaceHandle() {
    if (!IsAttached()) return;
    Node* handle = GetNode().Find("Handle");
    if (!handle) return;
    Vec2 size = GetNode().Size();
    Vec2 handleSize = handle->Size();
    RectTransform& rect = handle->Rect();
    rect.anchor = {0.5, 0.5};
    if (vertical_) {
        rect.position = {0, (value_ - 0.5) * std::max(0.0, size.y - handleSize.y)};
    } else {
        // Bar 200, handle 40, value 0.75: 0.25 * 160 = 40.
        rect.position = {(value_ - 0.5) * std::max(0.0, size.x - handleSize.x), 0};
    }
}

}  // namespace platform
