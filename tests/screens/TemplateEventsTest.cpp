/*
 * Builds the game's templates without opening a scene and checks that the event names on their
 * buttons are known to the code that receives them. For each button the nearest listener above it
 * is looked up and, if it is a ButtonEventCatalog, asked what kind of event the name is. Templates
 * in OwnTemplates are held to a stricter rule than the others: they must build, and each button in
 * them must reach such a catalog.
 */
#include "platform/Button.h"
#include "platform/ButtonListener.h"
#include "platform/Engine.h"
#include "screens/ButtonEventCatalog.h"
#include "screens/ScreenComponents.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Walks from the node itself up to the root and returns the first listener found, so a listener on
// the button's own node comes before one on its parent. The result is null if there is none on the
// way.
platform::ButtonListener* ListenerAbove(platform::Node& node) {
    for (platform::Node* at = &node; at; at = at->Parent()) {
        for (const auto& component : at->Components()) {
            if (auto* listener = dynamic_cast<platform::ButtonListener*>(component.get())) return listener;
        }
    }
    return nullptr;
}

class TemplateEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        platform::Assets assets = platform::Assets::Load(
            QUILLA_GENERATED_ASSETS_DIR,
            {QUILLA_SOURCE_ASSETS_DIR "/templates", QUILLA_GENERATED_ASSETS_DIR "/templates"}, &error);
        ASSERT_EQ(error, "");
        engine = std::make_unique<platform::Engine>(scheduler, random, std::move(assets), audio);
        RegisterScreenComponents(engine->Components());
    }
    // The buttons belong to the built node tree, so the caller passes in keep to own that tree and
    // must hold it for as long as it uses the pointers. If the template does not build, the list
    // is empty and keep is left as it was, which the caller can test.
    std::vector<platform::Button*> ButtonsOf(const std::string& name, std::unique_ptr<platform::Node>& keep) {
        platform::TemplateResult built = engine->Templates().Instantiate(name);
        std::vector<platform::Button*> buttons;
        if (!built.ok()) return buttons;
        keep = std::move(built.node);
        keep->CollectComponentsInChildren(buttons);
        return buttons;
    }

    // Declaration order matters here: the scheduler refers to the clock, and the engine is
    // declared last so that it is destroyed before the objects it was given.
    platform::VirtualClock clock;
    platform::Scheduler scheduler{clock};
    platform::Random random{1};
    platform::RecordedAudio audio;
    std::unique_ptr<platform::Engine> engine;
};

// The presentation layer's own templates: every button in them reaches a controller that lists its events.
const std::set<std::string> OwnTemplates{
    "screens/menu/Splash",    "screens/menu/MainMenu",       "screens/menu/HowToPlay", "screens/menu/Message",
    "screens/ingame/Message", "screens/shared/MessagePopUp", "match/InGameUi"};

// Elsewhere a button may be wired in code, or belong to a controller of another part that does not list
// its events; those are not checked. Templates that name components of other parts do not build here at
// all: the template test of the whole program covers that they build.
TEST_F(TemplateEventsTest, EveryButtonPassesAnEventItsControllerHandlesOrKnowsAsALaterScreens) {
    int checked = 0;
    for (const std::string& name : engine->Templates().ListTemplates()) {
        std::unique_ptr<platform::Node> built;
        std::vector<platform::Button*> buttons = ButtonsOf(name, built);
        bool own = OwnTemplates.contains(name);
        // Checked separately, since a template that fails to build gives no buttons and would
        // otherwise pass the loop below without a check.
        if (own) {
            EXPECT_TRUE(built) << name << " does not build";
        }
        for (platform::Button* button : buttons) {
            std::string where = name + ": " + button->GetNode().Path() + " (\"" + button->EventName() + "\")";
            platform::ButtonListener* listener = ListenerAbove(button->GetNode());
            // Casting a null listener gives null again, so a button with no listener and one whose
            // listener has no catalog are handled alike.
            auto* catalog = dynamic_cast<ButtonEventCatalog*>(listener);
            if (!catalog) {
                EXPECT_FALSE(own) << where << " reaches no controller that lists its events";
                continue;
            }
            EXPECT_FALSE(button->EventName().empty()) << where;
            EXPECT_NE(catalog->KindOfEvent(button->EventName()), ButtonEventKind::Unknown) << where;
            // Counts only buttons that reached a catalog, not those skipped above.
            ++checked;
        }
    }
    // A lower bound that keeps the test from passing when few or no buttons were looked at, for
    // example because the templates were not listed.
    EXPECT_GE(checked, 25);
}

TEST_F(TemplateEventsTest, TheMainMenuCarriesAButtonForEveryFeature) {
    std::unique_ptr<platform::Node> built;
    std::set<std::string> events;
    for (platform::Button* button : ButtonsOf("screens/menu/MainMenu", built)) events.insert(button->EventName());
    // Comparing whole sets makes a missing event and an unexpected one both fail, but two buttons
    // with the same event count as one.
    EXPECT_EQ(events, (std::set<std::string>{"offline", "online", "quick_play", "play_with_friends", "profile",
                                             "wallet", "redeem", "settings", "leaderboard", "support", "howtoplay",
                                             "share", "fbLike", "twitterFollow", "youtubeView"}));
    // Each button's node must also carry the name of its event, so "wallet" has to be found at
    // Buttons/wallet below the menu's root.
    for (const std::string& event : events) {
        EXPECT_NE(built->Find("Buttons/" + event), nullptr) << event << " is reached as MainMenu/Buttons/" << event;
    }
}

}  // namespace
