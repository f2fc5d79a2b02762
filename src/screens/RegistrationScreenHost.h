#pragma once

#include "screens/ScreenEnums.h"

// The controller of the registration screen, which shows one of its sub-screens. The main-menu manager hands
// it the sub-screen asked for when it opens the Registration screen; the template of that screen carries it.
class RegistrationScreenHost {
public:
    virtual ~RegistrationScreenHost() = default;
    virtual void ShowScreen(RegistrationScreens registrationScreen) = 0;
};
