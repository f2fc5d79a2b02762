/*
 * Ties the name of each wallet component to the way it is built. Components that take constructor
 * arguments get a factory that reads them from the FieldReader. RegisterWalletComponents has to
 * run on a registry before that registry can build any of them by name.
 */
#include "wallet/WalletComponents.h"

#include "platform/ComponentRegistry.h"
#include "platform/FieldReader.h"
#include "screens/ScreenEnums.h"
#include "wallet/LeaderBoard.h"
#include "wallet/NativeFunctionalityIntegration.h"
#include "wallet/PlayerProfileMenuHandller.h"
#include "wallet/PlayerProfilleManager.h"
#include "wallet/ProfileManager.h"
#include "wallet/RedeemManager.h"
#include "wallet/SettingsManager.h"
#include "wallet/SupportUiManager.h"
#include "wallet/TransactionRecord.h"
#include "wallet/WalletManager.h"

namespace {

std::unique_ptr<platform::Component> MakeProfileManager(platform::FieldReader& fields) {
    // Without an "openOn" field the profile opens on the Kyc tab.
    ProfileScreens tab = ProfileScreens::Kyc;
    if (fields.Has("openOn")) {
        std::string name = fields.Text("openOn");
        bool known = false;
        // The name is compared with that of each tab in turn, so the values of ProfileScreens must
        // run from 0 to ProfileScreenCount - 1 without a gap.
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
    registry.RegisterPlain<WalletManager>("WalletManager");
    registry.RegisterPlain<RedeemManager>("RedeemManager");
    registry.RegisterPlain<LeaderBoard>("LeaderBoard");
    registry.RegisterPlain<SupportUiManager>("SupportUiManager");
    registry.Register("TransactionRecord", [](platform::FieldReader& fields) -> std::unique_ptr<platform::Component> {
        // The defaults suit a screen of its own, which fetches as it starts. A history embedded in
        // another screen sets "fetchOnStart" to false and gives its own list path.
        return std::make_unique<TransactionRecord>(fields.Text("historyContainer", "Page/List/Content"),
                                                   fields.Bool("fetchOnStart", true));
    });
    registry.Register("SettingsManager", [](platform::FieldReader& fields) -> std::unique_ptr<platform::Component> {
        // Both pictures are asked for without a default; SettingsManager::FindElements reports
        // them when either is empty.
        return std::make_unique<SettingsManager>(fields.Picture("onSprite"), fields.Picture("offSprite"));
    });
}
