#pragma once

#include "screens/ScreenEnums.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

// A callback of a pop-up button or a screen; it may be empty.
using ScreenCallback = std::function<void()>;

// One loosely typed item handed to a screen when it opens: which items a screen reads, and in what order, is
// fixed per screen (a message's row kind, text, callbacks and labels; the registration sub-screen; the
// socket status text).
using ScreenParameter = std::variant<bool, std::string, ScreenCallback, RegistrationScreens>;
using ScreenParameters = std::vector<ScreenParameter>;
