#include "app/GameComponents.h"
#include "platform/Engine.h"

#include <gtest/gtest.h>

namespace {

// Every template the game ships, under the source folder and the generated one, builds without an error:
// a typo in a picture, component or field name fails here rather than on a player's screen.
TEST(TemplatesTest, EveryShippedTemplateLoads) {
    std::string error;
    platform::Assets assets = platform::Assets::Load(
        QUILLA_GENERATED_ASSETS_DIR, {QUILLA_SOURCE_ASSETS_DIR "/templates", QUILLA_GENERATED_ASSETS_DIR "/templates"},
        &error);
    ASSERT_EQ(error, "");
    platform::VirtualClock clock;
    platform::Scheduler scheduler(clock);
    platform::Random random(1);
    platform::RecordedAudio audio;
    platform::Engine engine(scheduler, random, std::move(assets), audio);
    RegisterGameComponents(engine.Components());
    std::vector<std::string> names = engine.Templates().ListTemplates();
    EXPECT_FALSE(names.empty());
    for (const std::string& name : names) {
        platform::TemplateResult built = engine.Templates().Instantiate(name);
        EXPECT_TRUE(built.ok()) << name << ": " << built.error;
    }
}

}  // namespace
