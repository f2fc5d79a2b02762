/*
 * Checks the menu screens on which a player picks colour, player count, room and mode before a
 * match. The match details are set first, the screen is opened from the main menu, and in the
 * modes played with others it asks the web API for the rooms; each test answers that request and
 * then taps its way on. What counts at the end is the shared match record and the current scene,
 * since those carry the choice into the match. The last test covers the tournament tabs and the
 * mode cards in the same way.
 */
#include "OnlineScreensFixture.h"
#include "online/ModeSelectionScript.h"
#include "online/PlayerSelectionScript2.h"
#include "online/TournamentManager.h"

namespace {

// Ends with a slash, so that the name of a node on the room panel can be appended directly.
const std::string Rooms = "PlayerSelection/RoomSelection/";

// The room list as the web API answers it: Classic and Quick rooms for every count, out of fee order, and the
// private-room entry with its commission.
const char* const RoomAnswer = R"({"status":true,"result":[
  {"roomId":"c2-50","roomTitle":"Classic 50","entryFee":"50","commision":"10","players":2,"mode":"Classic","isPrivate":"No"},
  {"roomId":"c2-25","roomTitle":"Classic 25","entryFee":"25","commision":"10","players":2,"mode":"Classic","isPrivate":"No"},
  {"roomId":"c2-25b","roomTitle":"Classic 25 again","entryFee":"25","commision":"20","players":"2","mode":"Classic","isPrivate":"No"},
  {"roomId":"q2-30","roomTitle":"Quick 30","entryFee":"30","commision":"10","players":2,"mode":"Quick","isPrivate":"No"},
  {"roomId":"q2-5","roomTitle":"Quick 5","entryFee":"5","commision":"10","players":2,"mode":"Quick","isPrivate":"No"},
  {"roomId":"c3-10","roomTitle":"Classic 10","entryFee":"10","commision":"10","players":3,"mode":"Classic","isPrivate":"No"},
  {"roomId":"q3-10","roomTitle":"Quick 10","entryFee":"10","commision":"10","players":3,"mode":"Quick","isPrivate":"No"},
  {"roomId":"c4-10","roomTitle":"Classic 10","entryFee":"10","commision":"10","players":4,"mode":"Classic","isPrivate":"No"},
  {"roomId":"q4-10","roomTitle":"Quick 10","entryFee":"10","commision":"10","players":4,"mode":"Quick","isPrivate":"No"},
  {"roomId":"c5-10","roomTitle":"Five","entryFee":"1","commision":"10","players":5,"mode":"Classic","isPrivate":"No"},
  {"roomId":"friends","roomTitle":"Play with friends","entryFee":"0","commision":"15","players":4,"mode":"Classic","isPrivate":"Yes"}
]})";

class RoomSelectionTest : public OnlineScreensFixture {
protected:
    // The selection screen opened from the main menu in the mode, with the room list answered.
    platform::Node* OpenSelection(GameMode mode, bool isQuickMode, const std::string& answer = RoomAnswer) {
        // The main menu comes first and the mode is set before the selection screen opens, because
        // on opening the screen decides by the mode whether it asks for rooms.
        OpenMainMenu();
        Match().gameMode = mode;
        Match().isQuickMode = isQuickMode;
        MainMenuController::instance->ShowScreen(MainMenuScreens::ColorSelection);
        Advance(0.6);
        platform::Node* screen = MenuScreen(MainMenuScreens::ColorSelection);
        if (!screen) return nullptr;
        // Practice makes no request, so there is nothing to answer; the check for a pending
        // request keeps the helper usable in that case.
        if (mode != GameMode::OFFLINE && !requests.empty()) Answer(answer);
        return screen;
    }
    PlayerSelectionScript2* Selection(platform::Node* screen) {
        return screen ? screen->GetComponent<PlayerSelectionScript2>() : nullptr;
    }
    std::vector<std::string> RoomIdsShown(platform::Node* screen) {
        std::vector<std::string> ids;
        // Needs a screen that carries the selection script: Selection returns null otherwise and
        // would be dereferenced here, so callers assert the screen first.
        for (const RoomData& room : Selection(screen)->RoomsShown()) ids.push_back(room.roomId);
        return ids;
    }
    void ToRoomPanel(platform::Node* screen) { ASSERT_TRUE(Tap(screen, "ColorSelection/continue")); }
};

// The expected lists also pin the handling of ties and types: the two rooms of 25 keep the order
// of the answer, and the room whose player count came as the text "2" is listed like the others.
TEST_F(RoomSelectionTest, EachModeGetsItsOwnRoomsSortedByFeeAndTheFriendsRoomIsKept) {
    struct Case {
        bool isQuickMode;
        std::vector<std::string> twoPlayerRooms;
        std::vector<std::string> threePlayerRooms;
    };
    for (const Case& c :
         std::vector<Case>{{false, {"c2-25", "c2-25b", "c2-50"}, {"c3-10"}}, {true, {"q2-5", "q2-30"}, {"q3-10"}}}) {
        platform::Node* screen = OpenSelection(GameMode::ONLINE, c.isQuickMode);
        ASSERT_NE(screen, nullptr);
        // The answer used up the pending request; what follows works on the list already held.
        ASSERT_EQ(requests.size(), 0u);
        EXPECT_EQ(RoomIdsShown(screen), c.twoPlayerRooms);
        ToRoomPanel(screen);
        // The tiles are numbered from 0 for two players, so tile 1 stands for three and tile 2 for
        // four.
        ASSERT_TRUE(Tap(screen, "PlayerSelection/Players/1"));
        EXPECT_EQ(Match().numberOfPlayers, 3);
        EXPECT_EQ(RoomIdsShown(screen), c.threePlayerRooms);
        // The commission is taken from the private entry of the answer and turned into a fraction:
        // 15 becomes 0.15.
        EXPECT_FLOAT_EQ(Game().commisionFriend, 0.15f);
        EXPECT_FALSE(MenuScreen(MainMenuScreens::LoadingScreen));
    }
}

TEST_F(RoomSelectionTest, AFailedOrUnusableRoomListSaysWhyAndOkGoesBackToTheMainMenu) {
    struct Case {
        std::string answer;
        std::string error;
        std::string shown;
    };
    // A status of "true" in quotes is refused like false, since it is text and not a boolean. The
    // last answer is well formed but has rooms for two and four players and none for three, and
    // this already counts as no rooms.
    const std::vector<Case> cases = {
        {"", "Server not reachable", "Server not reachable"},
        {"", "", "Server response not found"},
        {R"({"status":false,"result":[]})", "", "Serevr response not valid."},
        {R"({"status":"true","result":[]})", "", "Serevr response not valid."},
        {"not json", "", "Serevr response not valid."},
        {R"({"status":true,"result":[
            {"roomId":"a","entryFee":"10","commision":"10","players":2,"mode":"Classic","isPrivate":"No"},
            {"roomId":"b","entryFee":"10","commision":"10","players":4,"mode":"Classic","isPrivate":"No"}]})",
         "", "No rooms found"},
    };
    // The screen is opened by hand here, because OpenSelection answers the request itself and the
    // loading screen has to be seen before the answer.
    for (const Case& c : cases) {
        OpenMainMenu();
        Match().gameMode = GameMode::ONLINE;
        MainMenuController::instance->ShowScreen(MainMenuScreens::ColorSelection);
        Advance(0.6);
        ASSERT_TRUE(MenuScreen(MainMenuScreens::LoadingScreen)) << "the loading screen covers the request";
        Answer(c.answer, c.error);
        EXPECT_FALSE(MenuScreen(MainMenuScreens::LoadingScreen));
        EXPECT_EQ(PopUpText(), c.shown);
        // Ok has to close the selection as well as the message: without rooms the player could not
        // go on from there.
        ASSERT_TRUE(Tap(MenuScreen(MainMenuScreens::Message), "Panel/Single/Ok"));
        EXPECT_TRUE(MenuScreen(MainMenuScreens::MainMenu)) << c.shown;
        EXPECT_FALSE(MenuScreen(MainMenuScreens::ColorSelection)) << c.shown;
    }
}

TEST_F(RoomSelectionTest, TheShownRoomStatesItsFeeAndPrizeAndPlayStoresThemWithTwoDecimals) {
    platform::Node* screen = OpenSelection(GameMode::ONLINE, false);
    ASSERT_NE(screen, nullptr);
    ToRoomPanel(screen);
    EXPECT_EQ(TextAt(screen, Rooms + "Entry/Text"), "25");
    // Two fees of 25 less 10 % make 25 x 2 x 0.9 = 45.00. The fee is shown as the list gives it,
    // but is stored with two decimals when play is pressed.
    EXPECT_EQ(TextAt(screen, Rooms + "Win/Text"), "45.00");
    // The room panel has its own play button; the plain one belongs to practice and the create
    // button to friends' matches.
    EXPECT_TRUE(ShownAt(screen, Rooms + "Play"));
    EXPECT_FALSE(ShownAt(screen, "PlayerSelection/Play"));
    EXPECT_FALSE(ShownAt(screen, Rooms + "CreateRoom"));
    ASSERT_TRUE(Tap(screen, Rooms + "Play"));
    Advance(0.2);
    EXPECT_EQ(Match().roomId, "c2-25");
    EXPECT_EQ(Match().entryAmount, "25.00");
    EXPECT_EQ(Match().winnigAmount, "45.00");
    EXPECT_EQ(Match().numberOfPlayers, 2);
    EXPECT_EQ(Game().GetSceneName(), GameScenes::InGame);
}

TEST_F(RoomSelectionTest, ThePrizeFollowsThePlayerCountAndTheArrowsWrapRoundTheList) {
    platform::Node* screen = OpenSelection(GameMode::ONLINE, false);
    ASSERT_NE(screen, nullptr);
    ToRoomPanel(screen);
    // The sorted list is 25, 25, 50, so one step back from index 0 lands on index 2, whose prize
    // is 50 x 2 x 0.9 = 90.00; a step forward from there returns to 0.
    ASSERT_TRUE(Tap(screen, Rooms + "Previous"));
    EXPECT_EQ(Selection(screen)->CurrentRoomIndex(), 2);
    EXPECT_EQ(TextAt(screen, Rooms + "Entry/Text"), "50");
    EXPECT_EQ(TextAt(screen, Rooms + "Win/Text"), "90.00");
    ASSERT_TRUE(Tap(screen, Rooms + "Next"));
    EXPECT_EQ(Selection(screen)->CurrentRoomIndex(), 0);
    ASSERT_TRUE(Tap(screen, Rooms + "Next"));
    // The two rooms of 25 differ in commission, so the prize tells them apart: 25 x 2 x 0.8 =
    // 40.00 against 45.00 for the first.
    EXPECT_EQ(TextAt(screen, Rooms + "Win/Text"), "40.00") << "the second room of 25 takes 20 %";
    ASSERT_TRUE(Tap(screen, "PlayerSelection/Players/2"));
    // Changing the player count swaps the list, so the index starts again at 0; staying at 1 would
    // point past the one room for four players. Its prize is 10 x 4 x 0.9 = 36.00.
    EXPECT_EQ(Selection(screen)->CurrentRoomIndex(), 0);
    EXPECT_EQ(TextAt(screen, Rooms + "Entry/Text"), "10");
    EXPECT_EQ(TextAt(screen, Rooms + "Win/Text"), "36.00");
    EXPECT_FALSE(Tap(screen, "PlayerSelection/Players/2")) << "the chosen count cannot be pressed again";
    // The chosen count shows it on its tile; the others show the plain tile.
    for (const auto& [count, picture] : std::vector<std::pair<std::string, std::string>>{
             {"0", "UI/Card"}, {"1", "UI/Card"}, {"2", "UI/ButtonGreen"}}) {
        platform::Node* tile = screen->Find("PlayerSelection/Players/" + count + "/Tile");
        ASSERT_NE(tile, nullptr);
        const platform::Image* image = tile->GetComponent<platform::Image>();
        // The image and its picture are both checked before the name is read through them.
        ASSERT_TRUE(image && image->GetPicture());
        EXPECT_EQ(image->GetPicture()->name, picture) << count;
    }
}

TEST_F(RoomSelectionTest, AFeeUpToTheBalanceIsPlayedAndOneAboveItIsRefusedWithItsText) {
    struct Case {
        std::string coins;
        bool plays;
    };
    // The room shown first costs 25. The balance is compared as a number, so "25" and "25.00" are
    // equal to the fee and both play, "24.99" is one hundredth short, and "000" counts as zero.
    for (const Case& c : std::vector<Case>{{"25", true}, {"25.00", true}, {"24.99", false}, {"000", false}}) {
        Game().GetPlayerPersonalDetails().coins = c.coins;
        platform::Node* screen = OpenSelection(GameMode::ONLINE, false);
        ASSERT_NE(screen, nullptr);
        ToRoomPanel(screen);
        ASSERT_TRUE(Tap(screen, Rooms + "Play"));
        Advance(0.2);
        EXPECT_EQ(Game().GetSceneName() == GameScenes::InGame, c.plays) << c.coins;
        // A successful play has left the menu, so there is no message to look at; the next round
        // opens the main menu again.
        if (c.plays) continue;
        EXPECT_EQ(PopUpText(), PlayerSelectionScript2::InsufficientBalanceText);
        ASSERT_TRUE(Tap(MenuScreen(MainMenuScreens::Message), "Panel/Dual/Yes"));
        EXPECT_EQ(PopUpText(), "");
        EXPECT_TRUE(MenuScreen(MainMenuScreens::ColorSelection)) << "Add Balance only closes the message";
    }
}

TEST_F(RoomSelectionTest, PlayBeforeTheRoomListCameDoesNothing) {
    OpenMainMenu();
    Match().gameMode = GameMode::ONLINE;
    MainMenuController::instance->ShowScreen(MainMenuScreens::ColorSelection);
    // The request is left unanswered on purpose: the room panel can be reached but has no room to
    // play, and pressing play must neither change the scene nor show a message.
    Advance(0.6);
    platform::Node* screen = MenuScreen(MainMenuScreens::ColorSelection);
    ASSERT_TRUE(Tap(screen, "ColorSelection/continue"));
    ASSERT_TRUE(Tap(screen, Rooms + "Play"));
    Advance(0.2);
    EXPECT_EQ(Game().GetSceneName(), GameScenes::MainMenu);
    EXPECT_EQ(PopUpText(), "");
}

TEST_F(RoomSelectionTest, PracticeAsksForNoRoomsAndStartsInTheChosenColour) {
    platform::Node* screen = OpenSelection(GameMode::OFFLINE, false);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(requests.empty());
    // Blue is the choice before any colour is tapped.
    EXPECT_EQ(Match().userChoosenColor, BoardColors::BLUE);
    ASSERT_TRUE(Tap(screen, "ColorSelection/Colors/2"));
    EXPECT_EQ(Match().userChoosenColor, BoardColors::GREEN);
    ToRoomPanel(screen);
    // Without rooms the whole room panel is hidden, and the plain play button takes the place of
    // the room's own.
    EXPECT_FALSE(ShownAt(screen, "PlayerSelection/RoomSelection"));
    ASSERT_TRUE(Tap(screen, "PlayerSelection/Players/2"));
    ASSERT_TRUE(Tap(screen, "PlayerSelection/Play"));
    Advance(0.2);
    EXPECT_EQ(Game().GetSceneName(), GameScenes::InGame);
    // No room and a fee of "0" mark a match without a stake; the player count and the colour are
    // still carried over.
    EXPECT_EQ(Match().roomId, "");
    EXPECT_EQ(Match().entryAmount, "0");
    EXPECT_EQ(Match().numberOfPlayers, 4);
    EXPECT_EQ(Match().userChoosenColor, BoardColors::GREEN);
}

TEST_F(RoomSelectionTest, FriendsCreateARoomForTheShownFeeOrGoToJoinOne) {
    for (bool creates : {true, false}) {
        platform::Node* screen = OpenSelection(GameMode::PlAY_WITH_FRIENDS, false);
        ASSERT_NE(screen, nullptr);
        ToRoomPanel(screen);
        EXPECT_FALSE(ShownAt(screen, Rooms + "Play"));
        EXPECT_FALSE(ShownAt(screen, "PlayerSelection/Play"));
        // The flag is set to the opposite of what is expected, so the test passes only if the
        // button itself writes it.
        Match().isRoomCreator = !creates;
        ASSERT_TRUE(Tap(screen, Rooms + (creates ? "CreateRoom" : "JoinRoom")));
        Advance(0.2);
        EXPECT_EQ(Game().GetSceneName(), GameScenes::InGame);
        EXPECT_EQ(Match().isRoomCreator, creates);
        if (creates) {
            // The room id comes from the private entry of the list, while the fee is that of the
            // ordinary room on show, here the first one of 25.
            EXPECT_EQ(Match().roomId, "friends");
            EXPECT_EQ(Match().entryAmount, "25.00");
        }
    }
}

TEST_F(RoomSelectionTest, TheModeAndTournamentScreensChooseAndGoBack) {
    OpenMainMenu();
    MainMenuController::instance->ShowScreen(MainMenuScreens::Tournament);
    Advance(0.6);
    platform::Node* tournament = MenuScreen(MainMenuScreens::Tournament);
    ASSERT_NE(tournament, nullptr);
    auto* tabs = tournament->GetComponent<TournamentManager>();
    // The live tab, index 0, is selected on opening. The loop below therefore taps it last, so
    // that each of the three taps has to change the selection.
    EXPECT_EQ(tabs->SelectedTab(), 0);
    for (auto [tab, selected] :
         std::vector<std::pair<std::string, int>>{{"knockout", 2}, {"upcoming", 1}, {"live", 0}}) {
        ASSERT_TRUE(Tap(tournament, "Tabs/" + tab));
        EXPECT_EQ(tabs->SelectedTab(), selected);
    }
    // An unknown name goes straight to the handler, as no button sends it. It is expected to be
    // logged once, with the text exactly as written here.
    tabs->OnClickOnButton("finals");
    EXPECT_EQ(std::count_if(logs.begin(), logs.end(),
                            [](const std::string& line) {
                                return line.find("UnHandlled Event found in Tournament manager = finals") !=
                                       std::string::npos;
                            }),
              1);
    ASSERT_TRUE(Tap(tournament, "Header/back"));
    EXPECT_TRUE(MenuScreen(MainMenuScreens::MainMenu));

    // The mode screen is built from its template and hung on the second layer by hand instead of
    // through ShowScreen. The reference stays usable after the move, because the layer node owns
    // the node from then on.
    platform::TemplateResult built = environment.Engine().Templates().Instantiate("screens/menu/ModeSelection");
    ASSERT_TRUE(built.ok()) << built.error;
    platform::Node& mode =
        MainMenuController::instance->LayerNode(ScreenLayers::Layer2)->AddChild(std::move(built.node));
    Advance(0.6);
    ASSERT_TRUE(Tap(&mode, "Card/quick"));
    EXPECT_TRUE(Match().isQuickMode);
    EXPECT_TRUE(MenuScreen(MainMenuScreens::ColorSelection));
    // The mode card is still in place under the selection screen, so the other mode can be tapped
    // at once and must clear the flag that quick has set.
    ASSERT_TRUE(Tap(&mode, "Card/classic"));
    EXPECT_FALSE(Match().isQuickMode);
}

}  // namespace
