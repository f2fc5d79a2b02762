#include "wallet/WalletComponents.h"

#include "platform/ComponentRegistry.h"
#include "screens/ScreenEnums.h"
#include "wallet/NativeFunctionalityIntegration.h"
#include "wallet/PlayerProfileMenuHandller.h"
#include "wallet/PlayerProfilleManager.h"
#include "wallet/ProfileManager.h"

namespace {

std::unique_ptr<platform::Component> MakeProfileManager(platform::FieldReader& fields) {
    ProfileScreens tab = ProfileScreens::Kyc;
    if (fields.Has("openOn")) {
        std::string name = fields.Text("openOn");
        bool known = false;
        for (int value = 0; value < ProfileScreenCount; ++value) {
            if (ProfileScreenName(static_cast<ProfileScreens>(value)) != name) continue;
            tab = static_cast<ProfileScreens>(value);
            known = true;
        }
        if (!known) fields.Fail("field 'openOn' names no tab: \"" + name + "\"");
    }
    return std::make_unique<ProfileManager>(tab);
}

}  // namespace

void RegisterWalletComponents(platform::ComponentRegistry& registry) {
    registry.Register("NativeFunctionalityIntegration",
                      [](platform::FieldReader&) -> std::unique_ptr<platform::Component> {
                          return std::make_unique<NativeFunctionalityIntegration>();
                      });
    registry.Register("ProfileManager", MakeProfileManager);
    registry.RegisterPlain<PlayerProfileMenuHandller>("PlayerProfileMenuHandller");
    registry.RegisterPlain<PlayerProfilleManager>("PlayerProfilleManager");
}
