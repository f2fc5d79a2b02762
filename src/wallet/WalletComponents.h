#pragma once

namespace platform {
class ComponentRegistry;
}

// The wallet's components that templates may name: "NativeFunctionalityIntegration", the controllers of the
// profile and KYC screens, the money screens' controllers "WalletManager", "RedeemManager",
// "TransactionRecord" and "LeaderBoard", and "SettingsManager" and "SupportUiManager".
void RegisterWalletComponents(platform::ComponentRegistry& registry);
