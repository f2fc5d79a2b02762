#pragma once

#include "platform/Component.h"

#include <functional>

namespace platform {

// A value from 0 to 1 with a handle (child "Handle") that shows it along the bar's length.
class ScrollBar : public Component {
public:
    ScrollBar() = default;

    double Value() const { return value_; }
    void SetValue(double value);
    bool IsVertical() const { return vertical_; }
    void SetVertical(bool vertical) { vertical_ = vertical; }
    void SetOnValueChanged(std::function<void(double)> handler) { onValueChanged_ = std::move(handler); }
    void Awake() override { PlaceHandle(); }

private:
    void PlaceHandle();

    double value_ = 0;
    bool vertical_ = false;
    std::function<void(double)> onValueChanged_;
};

}  // namespace platform
