/*
 * Builds each account screen template on a headless backend, gathers the buttons below its root
 * and climbs from each button to the nearest listener, which is asked whether it handles the
 * button's event name. No press is simulated, so what is tested is the match between the names in
 * the template data and those the controllers know. The component types are registered with the
 * engine before the first template is instantiated.
 */
#include "platform/Button.h"
#include "platform/ButtonListener.h"
#include "platform/Engine.h"
#include "platform/headless/HeadlessBackend.h"
#include "screens/ButtonEventCatalog.h"
#include "screens/ScreenComponents.h"
#include "wallet/WalletComponents.h"

#include <gtest/gtest.h>

namespace {

// Starts at the node itself and moves up one parent at a time; on one node the first listener in
// component order wins, and null means none was found up to the root. A nearer listener that is no
// ButtonEventCatalog still ends the climb, which the caller then sees as a missing catalog.
platform::ButtonListener* ListenerAbove(platform::Node& node) {
    for (platform::Node* at = &node; at; at = at->Parent()) {
        for (const auto& component : at->Components()) {
            if (auto* listener = dynamic_cast<platform::ButtonListener*>(component.get())) return listener;
        }
    }
    return nullptr;
}

// The account screens' templates build, and every button that passes an event reaches a controller that
// handles it (the avatars pass none: their presses are wired to the picture they show).
TEST(ProfileTemplatesTest, EveryButtonPassesAnEventItsControllerHandles) {
    std::string error;
    platform::Assets assets = platform::Assets::Load(
        QUILLA_GENERATED_ASSETS_DIR, {QUILLA_SOURCE_ASSETS_DIR "/templates", QUILLA_GENERATED_ASSETS_DIR "/templates"},
        &error);
    ASSERT_EQ(error, "");
    platform::HeadlessBackend backend{540, 960};
    platform::Scheduler scheduler{backend.GetClock()};
    platform::Random random{1};
    platform::Engine engine{scheduler, random, std::move(assets), backend.GetAudio()};
    RegisterScreenComponents(engine.Components());
    RegisterWalletComponents(engine.Components());
    for (const char* name : {"screens/menu/KYC", "screens/menu/PlayerProfileMenu", "screens/menu/Profile"}) {
        platform::TemplateResult built = engine.Templates().Instantiate(name);
        ASSERT_TRUE(built.ok()) << name << ": " << built.error;
        std::vector<platform::Button*> buttons;
        built.node->CollectComponentsInChildren(buttons);
        // Keeps the loop below from passing on an empty or nearly empty list: a template needs at
        // least six buttons.
        EXPECT_GT(buttons.size(), 5u) << name;
        for (platform::Button* button : buttons) {
            if (button->EventName().empty()) {
                EXPECT_NE(button->GetNode().Path().find("Avatars/avatar"), std::string::npos)
                    << name << ": " << button->GetNode().Path() << " passes no event";
                continue;
            }
            auto* catalog = dynamic_cast<ButtonEventCatalog*>(ListenerAbove(button->GetNode()));
            ASSERT_NE(catalog, nullptr) << name << ": " << button->GetNode().Path();
            EXPECT_EQ(catalog->KindOfEvent(button->EventName()), ButtonEventKind::Handled)
                << name << ": " << button->GetNode().Path() << " (\"" << button->EventName() << "\")";
        }
    }
}

}  // namespace
