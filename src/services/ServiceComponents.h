#pragma once

namespace platform {
class ComponentRegistry;
}

// Registers the components of the start-up, registration and login under the names templates use:
// MainMenuStartUp (on the main-menu scene), RegistrationManager and FacebookHandller (on the registration
// screen).
void RegisterServiceComponents(platform::ComponentRegistry& registry);
