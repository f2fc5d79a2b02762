#pragma once

#include "platform/Component.h"
#include "platform/Geometry.h"

#include <string>

namespace platform {

// A shape for the 2D hit test of the board: its node's rectangle, or a circle of the given radius around the
// node's centre. The tag says what was hit ("Tokens").
class Collider : public Component {
public:
    Collider() = default;
    explicit Collider(std::string tag, double radius = 0) : tag_(std::move(tag)), radius_(radius) {}

    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    double Radius() const { return radius_; }
    void SetRadius(double radius) { radius_ = radius; }
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Contains(Vec2 worldPoint) const;

private:
    std::string tag_;
    double radius_ = 0;
    bool enabled_ = true;
};

}  // namespace platform
