#pragma once

namespace platform {
class ComponentRegistry;
}

// Registers every game component that templates name, folder by folder, before the first template is built.
void RegisterGameComponents(platform::ComponentRegistry& registry);
