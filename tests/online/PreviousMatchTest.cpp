/*
 * Checks what the main menu does about a table stored from an earlier match: asking the server for
 * it, offering to resume it, leaving it or forgetting it. A test stores a table, opens the menu,
 * connects the check's client on `checkServer` and plays the replies through it, then reads the
 * events sent, the pop-up, the balance and the stored record. A resumed match talks to `server`
 * instead. The second fixture holds the start-up's login back, so that a reply can come before the
 * menu is ready.
 */
#include "OnlineScreensFixture.h"
#include "core/GameConstant.h"
#include "core/PlayerPrefsData.h"
#include "online/CheckPreviousGameStatus.h"
#include "screens/MenuHandller.h"
#include "screens/StartUpSequence.h"

namespace {

class PreviousMatchTest : public OnlineScreensFixture {
protected:
    // The main menu started with that table stored, its check connected.
    void StartMenuWithStoredTable(const std::string& tableId, const std::string& entryAmount = "10.5") {
        Match().tableId = tableId;
        Match().gameMode = GameMode::ONLINE;
        Match().entryAmount = entryAmount;
        // Match() is the record in memory; passing it to SetMatchDetails puts it in the store,
        // where StoredTableId looks.
        Game().SetMatchDetails(Match());
        OpenMainMenu();
        ASSERT_NE(checkServer.Newest(), nullptr);
        checkServer.Newest()->Connect();
        Advance(0.1);
    }
    void CheckReceives(const std::string& event, const std::string& arguments) {
        ASSERT_NE(checkServer.Newest(), nullptr);
        // Send is false when the check listens for no such event, which fails the test instead of
        // letting the reply vanish.
        ASSERT_TRUE(checkServer.Newest()->Send(event, arguments)) << event;
        Advance(0.1);
    }
    // Reads the store and not the memory, so it tells what the next start would find. Empty means
    // forgotten, which a failed read must not look like.
    std::string StoredTableId() {
        auto stored = PlayerPrefsData::GetMatchDetails();
        return stored.ok() ? stored.record->tableId : "<unreadable>";
    }
};

TEST_F(PreviousMatchTest, OnConnectTheCheckAsksForTheStoredTableOfALoggedInPlayerAndAlwaysForTheCounts) {
    struct Case {
        std::string tableId;
        std::string userId;
        std::vector<std::string> sent;
    };
    const std::vector<Case> cases = {
        {"T1", "7", {R"(userReconnect {"userId":"7","tableId":"T1","playerType":"Real"})", R"(onlinePlayerCount "")"}},
        {"T1", "", {R"(onlinePlayerCount "")"}},
        {"", "7", {R"(onlinePlayerCount "")"}},
    };
    for (const Case& c : cases) {
        Game().GetPlayerPersonalDetails().userId = c.userId;
        StartMenuWithStoredTable(c.tableId);
        EXPECT_EQ(Emitted(checkServer), c.sent) << c.tableId << "/" << c.userId;
        // Only a missing table makes the check ignore the previous game: in the second case T1 is
        // stored, so it does not, though nobody is logged in to ask for it.
        EXPECT_EQ(CheckPreviousGameStatus::instance->IsIgnoringPreviousGame(), c.tableId.empty());
        CheckReceives("onlinePlayerCount", R"([{"online":42,"private":6}])");
        EXPECT_EQ(Game().ONLINE_PLAYERS, 42);
        EXPECT_EQ(Game().PRIVATE_TABLE_ONLINE_PLAYERS, 6);
    }
}

TEST_F(PreviousMatchTest, ARunningTableIsOfferedWithTheFeeLeftOutOfTheBalanceAndYesResumesIt) {
    StartMenuWithStoredTable("T1");
    // Throws away the events sent on connecting, so that later comparisons hold only what follows.
    Emitted(checkServer);
    CheckReceives("userReconnectMsg", R"(["Reconnect Success"])");
    // 100 less the fee of 10.5 is 89.5, kept as the whole number 89 and shown as 89.00.
    EXPECT_EQ(Game().GetPlayerPersonalDetails().coins, "89");
    EXPECT_EQ(TextAt(MenuScreen(MainMenuScreens::MainMenu), "Header/Balance/Text"), "89.00");
    EXPECT_EQ(PopUpText(), CheckPreviousGameStatus::ResumeQuestion);
    ASSERT_TRUE(Tap(MenuScreen(MainMenuScreens::Message), "Panel/Dual/Yes"));
    EXPECT_TRUE(GlobalGameManager::isPreviousMatchTableFound);
    EXPECT_EQ(Game().GetSceneName(), GameScenes::InGame);
    Advance(0.5);
    EXPECT_FALSE(MatchScreen(InGameScreens::SearchingScreen)) << "a resumed table opens no matchmaking screen";
    ASSERT_NE(server.Newest(), nullptr);
    server.Newest()->Connect();
    Advance(0.5);
    EXPECT_EQ(Emitted(server),
              std::vector<std::string>{R"(userReconnect {"userId":"7","tableId":"T1","playerType":"Real"})"});
    // Emitted collects the seeds of both connections here, so a count of 1 also shows that the
    // check's own request carried none.
    EXPECT_EQ(clientSeedsSent.size(), 1u) << "the rejoin carries the match's client seed";
}

TEST_F(PreviousMatchTest, NoLeavesTheTableBeforeTheConnectionClosesAndForgetsIt) {
    StartMenuWithStoredTable("T1");
    Emitted(checkServer);
    CheckReceives("userReconnectMsg", R"(["Reconnect Success"])");
    ASSERT_TRUE(Tap(MenuScreen(MainMenuScreens::Message), "Panel/Dual/No"));
    EXPECT_EQ(Emitted(checkServer), std::vector<std::string>{R"(leftFromTable "")"});
    EXPECT_TRUE(checkServer.Newest()->IsConnected());
    EXPECT_EQ(StoredTableId(), "T1");
    // Tap ends 0.6 s after the click, with the connection still open; this wait reaches 3.1 s, by
    // when it has closed. The check ended somewhere between, so its node is still there now and
    // gone 3 s later.
    Advance(2.5);
    EXPECT_FALSE(checkServer.Newest()->IsConnected());
    EXPECT_EQ(StoredTableId(), "");
    EXPECT_FALSE(GlobalGameManager::isPreviousMatchTableFound);
    EXPECT_NE(CheckPreviousGameStatus::instance, nullptr);
    Advance(3.0);
    EXPECT_EQ(CheckPreviousGameStatus::instance, nullptr) << "the check's node goes 3 s after it ended";
    EXPECT_EQ(Game().GetSceneName(), GameScenes::MainMenu);
}

TEST_F(PreviousMatchTest, AReplyWithoutSuccessForgetsTheTableWithoutAWord) {
    for (const std::string reply : {R"(["Previous match not found"])", R"(["The match has ended"])"}) {
        // Set beforehand, so that false at the end shows a reset and not the starting value.
        GlobalGameManager::isPreviousMatchTableFound = true;
        StartMenuWithStoredTable("T1");
        CheckReceives("userReconnectMsg", reply);
        EXPECT_EQ(PopUpText(), "");
        EXPECT_EQ(StoredTableId(), "");
        EXPECT_FALSE(GlobalGameManager::isPreviousMatchTableFound);
        EXPECT_EQ(Game().GetPlayerPersonalDetails().coins, "100");
    }
}

TEST_F(PreviousMatchTest, WithoutAConnectionNothingShowsAndTheTableStaysForTheNextStart) {
    StartMenuWithStoredTable("T1");
    // A refused connection is no answer about the table, so it must not be forgotten as after a
    // reply without success.
    checkServer.Newest()->Refuse();
    Advance(5.0);
    EXPECT_EQ(PopUpText(), "");
    EXPECT_EQ(StoredTableId(), "T1");
    EXPECT_EQ(Game().ONLINE_PLAYERS, 1);
}

// The scene with a start-up as the game's: after the splash it opens the main menu while its login is out, and
// the test answers that login (StartUpLogsInAgain), which brings the back end's balance and makes the menu ready.
class PreviousMatchAtGameStartTest : public PreviousMatchTest {
protected:
    class StartUpWithLoginOut : public platform::Component, public StartUpSequence {
    public:
        void RunAfterSplashSteps() override {
            MainMenuController* menu = GetNode().GetComponent<MainMenuController>();
            // Left open until StartUpLogsInAgain destroys it, as the login it stands for is still
            // out.
            menu->ShowScreen(MainMenuScreens::FetchingData);
            menu->ShowScreen(MainMenuScreens::MainMenu);
        }
    };

    void SetUp() override {
        PreviousMatchTest::SetUp();
        environment.Engine().Components().RegisterPlain<StartUpWithLoginOut>("MainMenuStartUp");
        Game().ToggleFirstTimeLoadBool(true);
    }
    void StartUpLogsInAgain(const std::string& balance) {
        MainMenuController& menu = *MainMenuController::instance;
        menu.DestroyScreen(MainMenuScreens::FetchingData);
        // The balance is set before the menu is told it is ready, because the waiting offer
        // appears then and must find the new figure.
        Game().GetPlayerPersonalDetails().coins = balance;
        if (MenuHandller::instance) MenuHandller::instance->UpdateText();
        menu.OnMainMenuReady(MainMenuController::ShownBalance::FromBackEnd);
        Advance(0.1);
    }
    std::string ShownBalance() { return TextAt(MenuScreen(MainMenuScreens::MainMenu), "Header/Balance/Text"); }
};

TEST_F(PreviousMatchAtGameStartTest, AnAnswerDuringTheSplashWaitsForTheLoggedInMainMenuAndIsOfferedOnce) {
    StartMenuWithStoredTable("T1");
    Emitted(checkServer);
    CheckReceives("userReconnectMsg", R"(["Reconnect Success"])");
    CheckReceives("userReconnectMsg", R"(["Reconnect Success"])");
    EXPECT_NE(MenuScreen(MainMenuScreens::Splash), nullptr);
    EXPECT_EQ(PopUpText(), "") << "nothing shows over the splash";
    Advance(GameConstant::SPLASH_SCREEN_DELAY + 1.0);
    ASSERT_NE(MenuScreen(MainMenuScreens::MainMenu), nullptr);
    EXPECT_EQ(PopUpText(), "") << "nor while the start-up's login is out";
    // The fee stays in the balance as long as the table has not been offered.
    EXPECT_EQ(Game().GetPlayerPersonalDetails().coins, "100");

    StartUpLogsInAgain("89.5");
    EXPECT_EQ(PopUpText(), CheckPreviousGameStatus::ResumeQuestion);
    ASSERT_TRUE(Tap(MenuScreen(MainMenuScreens::Message), "Panel/Dual/No"));
    EXPECT_EQ(Emitted(checkServer), std::vector<std::string>{R"(leftFromTable "")"});
    // A further login must not bring back an offer already answered with No.
    MainMenuController::instance->OnMainMenuReady(MainMenuController::ShownBalance::FromBackEnd);
    Advance(0.5);
    EXPECT_EQ(PopUpText(), "") << "two answers and a second login offer the table once";
    EXPECT_EQ(Game().GetSceneName(), GameScenes::MainMenu);
}

TEST_F(PreviousMatchAtGameStartTest, TheBalanceShownWithTheOfferIsTheBackEndsWhichAlreadyLeavesOutTheFee) {
    enum class AnswerComes { DuringTheSplash, AfterTheLogin };
    for (AnswerComes when : {AnswerComes::DuringTheSplash, AnswerComes::AfterTheLogin}) {
        StartMenuWithStoredTable("T1", "10.5");
        if (when == AnswerComes::DuringTheSplash) CheckReceives("userReconnectMsg", R"(["Reconnect Success"])");
        Advance(GameConstant::SPLASH_SCREEN_DELAY + 1.0);
        StartUpLogsInAgain("89.5");
        if (when == AnswerComes::AfterTheLogin) CheckReceives("userReconnectMsg", R"(["Reconnect Success"])");
        EXPECT_EQ(PopUpText(), CheckPreviousGameStatus::ResumeQuestion);
        // Taking the fee again would leave 89.5 - 10.5 = 79.
        EXPECT_EQ(Game().GetPlayerPersonalDetails().coins, "89.5") << "the fee is taken once";
        EXPECT_EQ(ShownBalance(), "89.50");
        // Put back so that 89.5 in the second round has to come from that round's login.
        Game().GetPlayerPersonalDetails().coins = "100";
    }
}

TEST_F(PreviousMatchAtGameStartTest, WhenTheStartUpNeverOpensTheMainMenuForUseNothingIsOfferedAndTheTableStays) {
    StartMenuWithStoredTable("T1");
    CheckReceives("userReconnectMsg", R"(["Reconnect Success"])");
    Advance(10.0);
    EXPECT_EQ(PopUpText(), "");
    EXPECT_EQ(StoredTableId(), "T1");
    // The check is still waiting for the menu, so it has neither offered the table nor forgotten
    // it.
    EXPECT_FALSE(CheckPreviousGameStatus::instance->IsEnded());
    EXPECT_FALSE(GlobalGameManager::isPreviousMatchTableFound);
}

}  // namespace
