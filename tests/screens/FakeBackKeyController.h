#pragma once

#include "platform/Component.h"
#include "screens/BackKeyListener.h"

// A screen controller that answers the back key itself, and counts how often it was asked to.
class FakeBackKeyController : public platform::Component, public BackKeyListener {
public:
    void OnClickOnBackKey() override { ++presses; }
    int presses = 0;
};
