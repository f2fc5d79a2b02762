#pragma once

#include "platform/Component.h"

// Fills its node's image from empty to full over the given seconds once it starts: the splash's bar, which
// runs as long as the splash stays.
class LoadingProgressBar : public platform::Component {
public:
    explicit LoadingProgressBar(double seconds) : seconds_(seconds) {}
    void Start() override;

private:
    double seconds_;
};
