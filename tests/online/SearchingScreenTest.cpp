/*
 * Checks the screen shown while a table fills: the slots of the players, the countdown, the number
 * of people online and the ways out. A helper opens it for a given table size and mode, and the
 * tests then call the screen's own methods with reports like those of the server, or just let time
 * pass. The slot layout follows the player count, so the count must be set before the match opens.
 */
#include "OnlineScreensFixture.h"
#include "online/SearchingScreenManager.h"

namespace {

class SearchingScreenTest : public OnlineScreensFixture {
protected:
    platform::Node* OpenSearching(int players, GameMode mode = GameMode::ONLINE) {
        Match().numberOfPlayers = players;
        OpenMatch(mode);
        // An online match opens the search by itself, while a friends' match starts on the
        // private-room screen, so there the search is shown by hand.
        if (mode == GameMode::PlAY_WITH_FRIENDS) {
            InGameUiManager::instance->ShowScreen(InGameScreens::SearchingScreen);
            Advance(0.3);
        }
        return MatchScreen(InGameScreens::SearchingScreen);
    }
    // Builds a table report from id and name pairs. The order of the pairs is the order of the
    // seats, which decides the slots.
    static platform::Json Report(const std::vector<std::pair<std::string, std::string>>& seats) {
        platform::Json report = platform::Json::array();
        for (const auto& [id, name] : seats) report.push_back({{"userId", id}, {"userName", name}});
        return report;
    }
    // Slot 0 is the user's own and the opponents start at 1; the layout is named after the table
    // size, Two, Three or Four.
    static std::string Slot(platform::Node* screen, const std::string& layout, int slot) {
        return TextAt(screen, "Players/" + layout + "/" + std::to_string(slot) + "/Name");
    }
    static bool Loading(platform::Node* screen, const std::string& layout, int slot) {
        return ShownAt(screen, "Players/" + layout + "/" + std::to_string(slot) + "/Loading");
    }
};

TEST_F(SearchingScreenTest, OpensWithTheUsersSlotTheLayoutOfTheTableAndConnecting) {
    struct Case {
        int players;
        std::string layout;
    };
    for (const Case& c : std::vector<Case>{{2, "Two"}, {3, "Three"}, {4, "Four"}}) {
        platform::Node* screen = OpenSearching(c.players);
        ASSERT_NE(screen, nullptr);
        // Exactly one of the three layouts may be visible, so the other two are checked as hidden.
        for (const std::string layout : {"Two", "Three", "Four"})
            EXPECT_EQ(ShownAt(screen, "Players/" + layout), layout == c.layout) << layout;
        EXPECT_EQ(Slot(screen, c.layout, 0), "Asha");
        EXPECT_FALSE(Loading(screen, c.layout, 0));
        EXPECT_EQ(Slot(screen, c.layout, 1), SearchingScreenManager::SearchingText);
        EXPECT_TRUE(Loading(screen, c.layout, 1));
        EXPECT_EQ(TextAt(screen, "Panel/Message"), SearchingScreenManager::ConnectingText);
        EXPECT_EQ(TextAt(screen, "Panel/Time"), "00:00");
        // The list has an entry for each seat from the start, before any opponent is known.
        EXPECT_EQ(screen->GetComponent<SearchingScreenManager>()->GetPlayerDetailsInMatch().size(),
                  static_cast<std::size_t>(c.players));
    }
}

TEST_F(SearchingScreenTest, OpponentsTakeTheSlotsInReportOrderAndTheNextFreeSlotSaysSearching) {
    platform::Node* screen = OpenSearching(4);
    ASSERT_NE(screen, nullptr);
    SearchingScreenManager& searching = *SearchingScreenManager::instance;
    // The user stands second in this report and is passed over, so Ravi takes slot 1 and slot 2
    // becomes the next to be searched for.
    searching.OnServerResponseFound(Report({{"3", "Ravi"}, {"7", "Asha"}}));
    EXPECT_EQ(Slot(screen, "Four", 1), "Ravi");
    EXPECT_FALSE(Loading(screen, "Four", 1));
    EXPECT_EQ(Slot(screen, "Four", 2), SearchingScreenManager::SearchingText);
    EXPECT_TRUE(Loading(screen, "Four", 2));
    EXPECT_EQ(Slot(screen, "Four", 0), "Asha") << "the user's own entry takes no opponent's slot";

    // Each report names the whole table again, not just the newcomers; Ravi must keep his slot and
    // the two new names follow behind him.
    searching.OnServerResponseFound(Report({{"3", "Ravi"}, {"7", "Asha"}, {"9", "Meera"}, {"11", "Kiran"}}));
    EXPECT_EQ(Slot(screen, "Four", 2), "Meera");
    EXPECT_EQ(Slot(screen, "Four", 3), "Kiran");

    platform::PictureRef photo = platform::MakePicture("meera", 1, 1, {1, 2, 3, 4});
    // Pictures are matched by user id. Nobody at the table has the id 404, so that entry has to be
    // passed over without harm to the others.
    searching.UpdatedUserProfile({{"9", photo}, {"404", photo}});
    platform::Node* picture = screen->Find("Players/Four/2/Mask/Photo");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetComponent<platform::Image>()->GetPicture(), photo);
    EXPECT_EQ(searching.GetPlayerDetailsInMatch()[2].profileImage, photo);

    // The user fills one of the four slots, so with four others in the report one is left over and
    // the list must not grow.
    searching.OnServerResponseFound(
        Report({{"3", "Ravi"}, {"7", "Asha"}, {"9", "Meera"}, {"11", "Kiran"}, {"13", "X"}}));
    EXPECT_EQ(searching.GetPlayerDetailsInMatch().size(), 4u) << "a fifth seat cannot be placed";
}

TEST_F(SearchingScreenTest, TheCountdownShowsTheSecondsAsSentAndZeroOrLessEndsTheWait) {
    platform::Node* screen = OpenSearching(2);
    ASSERT_NE(screen, nullptr);
    struct Case {
        std::string arguments;
        SearchingScreenManager::CountDown outcome;
        std::string time;
        std::string message;
    };
    // The rows run on one screen and build on each other. The number is shown without padding, so
    // 5 reads 00:5. The text "7" is no number and leaves everything as it was; 0 and -3 change the
    // message but leave the last time standing.
    const std::vector<Case> cases = {
        {"[15]", SearchingScreenManager::CountDown::Running, "00:15", SearchingScreenManager::ConnectingText},
        {"[5]", SearchingScreenManager::CountDown::Running, "00:5", SearchingScreenManager::ConnectingText},
        {"[\"7\"]", SearchingScreenManager::CountDown::Unreadable, "00:5", SearchingScreenManager::ConnectingText},
        {"[0]", SearchingScreenManager::CountDown::TimedOut, "00:5", SearchingScreenManager::TimedOutText},
        {"[-3]", SearchingScreenManager::CountDown::TimedOut, "00:5", SearchingScreenManager::TimedOutText},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SearchingScreenManager::instance->ShowCountDown(platform::ParseJson(c.arguments).value), c.outcome)
            << c.arguments;
        EXPECT_EQ(TextAt(screen, "Panel/Time"), c.time) << c.arguments;
        EXPECT_EQ(TextAt(screen, "Panel/Message"), c.message) << c.arguments;
    }
}

TEST_F(SearchingScreenTest, TheOnlineCountOfTheModeShowsFromTheFirstSecond) {
    struct Case {
        GameMode mode;
        std::string shown;
        std::string message;
    };
    // Two different counts are set, so that a mode showing the other one's number is noticed.
    Game().ONLINE_PLAYERS = 12;
    Game().PRIVATE_TABLE_ONLINE_PLAYERS = 3;
    for (const Case& c :
         std::vector<Case>{{GameMode::ONLINE, "Online Players : 12", "Connecting...."},
                           {GameMode::PlAY_WITH_FRIENDS, "Online Players : 3", "Waiting for opponent"}}) {
        platform::Node* screen = OpenSearching(2, c.mode);
        ASSERT_NE(screen, nullptr);
        // The count is filled in by a timer of one second, so the text is empty right after
        // opening.
        EXPECT_EQ(TextAt(screen, "Panel/OnlinePlayers"), "");
        EXPECT_EQ(TextAt(screen, "Panel/Message"), c.message);
        Advance(1.0);
        EXPECT_EQ(TextAt(screen, "Panel/OnlinePlayers"), c.shown);
    }
}

TEST_F(SearchingScreenTest, AFriendsSearchClosesItselfOnceTheConnectionPlays) {
    platform::Node* screen = OpenSearching(2, GameMode::PlAY_WITH_FRIENDS);
    ASSERT_NE(screen, nullptr);
    // Three seconds pass without the running state, and the screen must still be open.
    Advance(3.0);
    EXPECT_TRUE(MatchScreen(InGameScreens::SearchingScreen));
    // The state is set by hand, since no server plays here. The screen looks at it about once a
    // second, so 1.1 s are enough for it to notice and close.
    SocketController::instance->SetSocketState(SocketState::Game_Running);
    Advance(1.1);
    EXPECT_FALSE(MatchScreen(InGameScreens::SearchingScreen));
}

TEST_F(SearchingScreenTest, BackLeavesTheTableAndReturnsToTheMainMenu) {
    platform::Node* screen = OpenSearching(2);
    ASSERT_NE(screen, nullptr);
    // The connection is up before the player goes back, so there is a live table to leave.
    server.Newest()->Connect();
    Advance(0.5);
    ASSERT_TRUE(Tap(screen, "back"));
    Advance(5.0);
    EXPECT_EQ(Game().GetSceneName(), GameScenes::MainMenu);
}

}  // namespace
