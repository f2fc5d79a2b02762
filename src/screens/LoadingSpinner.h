#pragma once

#include "platform/Component.h"

// Turns its node clockwise for as long as it shows: one turn every `secondsPerTurn`.
class LoadingSpinner : public platform::Component {
public:
    explicit LoadingSpinner(double secondsPerTurn) : secondsPerTurn_(secondsPerTurn) {}
    void Start() override;

private:
    double secondsPerTurn_;
};
