#pragma once

#include "match/MatchServices.h"

namespace platform {
class ComponentRegistry;
}

// Registers the match scene's components under the names its templates use: the match driver, the seats,
// tokens and dice, the computer opponent, the result screen, chat and gifts. The match driver asks the web
// client through `services`.
void RegisterMatchComponents(platform::ComponentRegistry& registry, MatchServices services = {});
