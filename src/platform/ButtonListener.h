#pragma once

#include <string>

namespace platform {

// A screen controller: every button under it without a handler of its own passes its event name here.
class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    virtual void OnClickOnButton(const std::string& eventName) = 0;
};

}  // namespace platform
