#pragma once

namespace platform {
class ComponentRegistry;
}

// Registers the presentation layer's components under the names templates use: the screen managers, the
// screen identity, the pop-ups, sound, the back key, the board's tap detection, the main-menu panel, the
// how-to-play pages and the animation components.
void RegisterScreenComponents(platform::ComponentRegistry& registry);
