#include "MoneyScreensFixture.h"

#include <optional>

namespace {

// When the start-up lets the main menu be ready for the player (what the offer to resume a match waits for),
// at a start of the game with its splash.
class MainMenuStartUpTest : public MoneyScreensFixture {
protected:
    // The scene as the game opens it, with the splash; `readyWith` is set once the main menu is ready.
    void StartTheGame() {
        readyWith.reset();
        game->ToggleFirstTimeLoadBool(true);
        ASSERT_TRUE(game->LoadScene(GameScenes::MainMenu));
        Run(0.1);
        Menu().WhenMainMenuReady([this](MainMenuController::ShownBalance balance) { readyWith = balance; });
    }
    // Lets the answers in without moving the clock, so that the splash stays until `done` holds.
    bool RunWithoutTime(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            scheduler.Queue()->WaitForJob(std::chrono::milliseconds(2));
            scheduler.Advance(0);
        }
        return true;
    }

    std::optional<MainMenuController::ShownBalance> readyWith;
};

TEST_F(MainMenuStartUpTest, TheMainMenuIsReadyOnceTheLoginRefreshedTheAccountAndNeverWhenTheGameMustClose) {
    const std::string noMaintenance = R"({"status":true,"result":[{"maintainance":"No","maintainanceMsg":""}]})";
    struct Case {
        const char* name;
        bool isGuest;
        std::string maintenance;
        std::string login;
        std::optional<MainMenuController::ShownBalance> ready;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"logged in again", false, noMaintenance, LoginAnswer("90", "0"), MainMenuController::ShownBalance::FromBackEnd,
         ""},
        {"a guest", true, noMaintenance, LoginAnswer("90", "0"), MainMenuController::ShownBalance::Stored, ""},
        {"maintenance", false, R"({"status":true,"result":[{"maintainance":"Yes","maintainanceMsg":"Back at noon"}]})",
         LoginAnswer("90", "0"), std::nullopt, "Back at noon"},
        {"a refused login", false, noMaintenance, R"({"status":false,"message":"Incorrect email or password"})",
         std::nullopt, "Authorization failed Incorrect email or password please login again to continue."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogIn();
        game->GetPlayerPersonalDetails().referralCode = "";
        if (c.isGuest) game->GetPlayerPersonalDetails().userId = "";
        Answer(RequestType::GetMaintenance, c.maintenance);
        Answer(RequestType::Login, c.login);
        const std::size_t maintenanceHits = HitsOf(RequestType::GetMaintenance).size();
        const std::size_t loginHits = HitsOf(RequestType::Login).size();
        StartTheGame();
        // The maintenance answer is in before the splash ends: its message, when it has one, shows over the splash.
        const bool isMaintenance = c.maintenance != noMaintenance;
        ASSERT_TRUE(RunWithoutTime([&] {
            return HitsOf(RequestType::GetMaintenance).size() > maintenanceHits &&
                   (!isMaintenance || MessageText() == c.message);
        }));
        Run(0.1);
        EXPECT_TRUE(Menu().IsScreenActive(MainMenuScreens::Splash));
        EXPECT_FALSE(readyWith) << "the splash is no main menu";

        Run(GameConstant::SPLASH_SCREEN_DELAY + 0.5);
        // The login has been answered once its account shows (the referral code) or its refusal does.
        ASSERT_TRUE(RunUntil([&] {
            if (c.isGuest) return Menu().IsScreenActive(MainMenuScreens::MainMenu);
            return HitsOf(RequestType::Login).size() > loginHits &&
                   (game->GetPlayerPersonalDetails().referralCode == "ASHA17" ||
                    MessageText().rfind("Authorization failed", 0) == 0);
        }));
        Run(1.0);
        EXPECT_EQ(readyWith, c.ready);
        EXPECT_EQ(MessageText(), c.message);
    }
}

}  // namespace
