#pragma once

#include "platform/Component.h"

// A maintenance aid that deletes every stored preference each time its object starts. No shipped scene
// carries it.
class DummyScript : public platform::Component {
public:
    void Start() override;
};
