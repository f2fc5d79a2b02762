#include "app/GameComponents.h"

#include "screens/ScreenComponents.h"

void RegisterGameComponents(platform::ComponentRegistry& registry) { RegisterScreenComponents(registry); }
