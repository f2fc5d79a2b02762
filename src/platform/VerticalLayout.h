#pragma once

#include "platform/Component.h"

namespace platform {

// Stacks the active children of its node from the top down, each centred, with the given spacing and
// padding, and sets the node's height to fit them (lists inside a scroll view).
class VerticalLayout : public Component {
public:
    VerticalLayout() = default;
    double Spacing() const { return spacing_; }
    void SetSpacing(double spacing) { spacing_ = spacing; }
    double Padding() const { return padding_; }
    void SetPadding(double padding) { padding_ = padding; }
    // Places the children again; call after adding or removing rows.
    void Arrange();
    void Awake() override { Arrange(); }

private:
    double spacing_ = 0;
    double padding_ = 0;
};

}  // namespace platform
