#pragma once

namespace platform {
class ComponentRegistry;
}

// Registers the match scene's components under the names its templates use: the match driver, the seats,
// tokens and dice, the computer opponent and the result screen.
void RegisterMatchComponents(platform::ComponentRegistry& registry);
