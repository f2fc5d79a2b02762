#pragma once

namespace platform {
class ComponentRegistry;
}

// The wallet's components that scene templates may name: "NativeFunctionalityIntegration".
void RegisterWalletComponents(platform::ComponentRegistry& registry);
