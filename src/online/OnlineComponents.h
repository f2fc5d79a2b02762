#pragma once

#include "online/CheckPreviousGameStatus.h"
#include "online/OnlineServices.h"

namespace platform {
class ComponentRegistry;
}

// Registers the online screens' components for templates: the selection, mode and tournament screens,
// the searching and private-room screens and the main menu's previous-match check.
void RegisterOnlineComponents(platform::ComponentRegistry& registry, const OnlineServices& services,
                              const CheckPreviousGameStatus::Dependencies& check);
