#include "wallet/WalletComponents.h"

#include "platform/ComponentRegistry.h"
#include "wallet/NativeFunctionalityIntegration.h"

void RegisterWalletComponents(platform::ComponentRegistry& registry) {
    registry.Register("NativeFunctionalityIntegration",
                      [](platform::FieldReader&) -> std::unique_ptr<platform::Component> {
                          return std::make_unique<NativeFunctionalityIntegration>();
                      });
}
