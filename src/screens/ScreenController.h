#pragma once

#include "platform/ButtonListener.h"
#include "platform/Component.h"
#include "screens/ButtonEventCatalog.h"
#include "screens/ScreenElements.h"

#include <string>

// The controller on a screen's root: it receives the screen's button presses, lists the event names it
// knows, and works on named children of its template. The screen manager binds those children before it
// opens the screen, so a template that lacks one is a logged error and the screen does not open; a screen
// built some other way binds them when it wakes.
class ScreenController : public platform::Component,
                         public platform::ButtonListener,
                         public ButtonEventCatalog,
                         public ScreenElements {
public:
    // Finds the named children once; returns what is missing, or "" when all are there.
    std::string BindElements() final;
    bool IsBound() const { return bound_; }
    void Awake() override;

protected:
    // What the controller looks up; "" when everything is there.
    virtual std::string FindElements() { return ""; }

private:
    bool bound_ = false;
};
