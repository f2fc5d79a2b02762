#pragma once

#include "platform/Component.h"
#include "screens/RegistrationScreenHost.h"

#include <optional>

// A registration controller that remembers the sub-screen it was asked to show.
class FakeRegistration : public platform::Component, public RegistrationScreenHost {
public:
    void ShowScreen(RegistrationScreens registrationScreen) override { shown = registrationScreen; }
    std::optional<RegistrationScreens> shown;
};
