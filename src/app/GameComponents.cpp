#include "app/GameComponents.h"

#include "match/MatchComponents.h"
#include "screens/ScreenComponents.h"

void RegisterGameComponents(platform::ComponentRegistry& registry) {
    RegisterScreenComponents(registry);
    RegisterMatchComponents(registry);
}
