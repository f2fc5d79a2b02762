#pragma once

#include "platform/Component.h"
#include "screens/TappableToken.h"

#include <vector>

// A token that remembers the taps it was handed.
class FakeToken : public platform::Component, public TappableToken {
public:
    void OnClickOnToken(bool isAutoMove) override { taps.push_back(isAutoMove); }
    std::vector<bool> taps;
};
