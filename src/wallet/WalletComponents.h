#pragma once

namespace platform {
class ComponentRegistry;
}

// The wallet's components that templates may name: "NativeFunctionalityIntegration" and the controllers
// of the profile and KYC screens.
void RegisterWalletComponents(platform::ComponentRegistry& registry);
