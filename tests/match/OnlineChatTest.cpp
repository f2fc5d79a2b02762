/*
 * Checks chat lines, gifts and profile pictures at an online table against a scripted server. The
 * tests report the seated players, press the real buttons or deliver server messages, and then
 * look at the bubbles, flying gifts, pictures and recorded requests. Lines and gifts share the
 * sendMessage event and differ in its title, "m" or "c". Answers to picture requests are given by
 * hand, so each test decides when and how a fetch ends.
 */
#include "OnlineMatchFixture.h"

#include "core/GameConstant.h"
#include "platform/Button.h"
#include "platform/InputField.h"

namespace {

using platform::Json;

// Only the seat on turn carries a next roll; the others report zero.
ReportSeat Seated(const std::string& userId, bool isTurn = false) {
    ReportSeat seat;
    seat.userId = userId;
    seat.userName = "Player" + userId;
    seat.isTurn = isTurn;
    seat.nextDice = isTurn ? 3 : 0;
    return seat;
}

class OnlineChatTest : public OnlineMatchFixture {
protected:
    // The user must land on seat 0, which the tests rely on; the other players' seats are looked
    // up with SeatOf.
    void StartThreePlayers() {
        Connect(3);
        Report({Seated(UserId, true), Seated("30"), Seated("31")});
        Advance(1.1);
        ASSERT_EQ(SeatOf(UserId), 0);
    }
    platform::Node* Bubble(int seat) { return Seat(seat).GetMessagePopUp(); }
    std::string BubbleText(int seat) { return TextOf(&Bubble(seat)->Child(0)); }
    // Clicks the button component itself instead of tapping a point, and fails if the button does
    // not take the click.
    void Press(platform::Node* node) {
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->GetComponent<platform::Button>()->Click());
        Advance(0.05);
    }
    // Null when the screen is not open, so the same call proves both that a screen came up and
    // that it closed.
    platform::Node* OpenScreen(InGameScreens screen) {
        ScreenScript* open = Ui().GetScreen(screen);
        return open ? &open->GetNode() : nullptr;
    }
    // The pointers are borrowed from the layer and end with the gift, so the list is fetched anew
    // after time has passed.
    std::vector<platform::Node*> GiftsFlying() {
        std::vector<platform::Node*> gifts;
        for (const auto& child : Ui().LayerNode(ScreenLayers::Layer2)->Children()) {
            if (child->Name() == "Gift") gifts.push_back(child.get());
        }
        return gifts;
    }
};

// A typed line shows at the user's seat at once and goes to the table addressed to the user himself; the
// server's echo of it shows nothing twice.
TEST_F(OnlineChatTest, ATypedLineShowsAtTheUsersSeatAtOnceAndGoesToTheTable) {
    StartThreePlayers();
    Press(Seat(0).GetPlayerUI()->Find("Chat"));
    platform::Node* chat = OpenScreen(InGameScreens::Chat);
    ASSERT_NE(chat, nullptr);
    chat->Find("Panel/Input")->GetComponent<platform::InputField>()->SetText("Good game");
    Advance(0.6);
    Press(chat->Find("Panel/send"));
    EXPECT_EQ(OpenScreen(InGameScreens::Chat), nullptr);
    // No server message has been delivered yet, so the bubble comes from the user's own device.
    EXPECT_TRUE(Bubble(0)->IsActiveSelf());
    EXPECT_EQ(BubbleText(0), "Good game");
    // The message is looked for a little later, as sending need not be finished when the button
    // returns.
    Advance(0.5);
    std::vector<Json> sent = Sent("sendMessage");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["from"], UserId);
    EXPECT_EQ(sent[0]["to"], UserId);
    EXPECT_EQ(sent[0]["title"], "m");
    EXPECT_EQ(sent[0]["desc"], "Good game");
    EXPECT_EQ(sent[0]["tableId"], TableId);

    Advance(4.0);
    EXPECT_FALSE(Bubble(0)->IsActiveSelf()) << "the bubble goes after its three seconds";
    EXPECT_EQ(Bubble(0)->Rect().scale.x, 1.0) << "and gets its size back";
    // The echo arrives after the bubble has gone, so a second showing would be visible here.
    ServerSends("sendMessage", Json{{"from", UserId}, {"to", UserId}, {"title", "m"}, {"desc", "Good game"}});
    EXPECT_FALSE(Bubble(0)->IsActiveSelf());
}

TEST_F(OnlineChatTest, AnEmptyLineIsRefusedWithItsTextAndTheScreenStays) {
    StartThreePlayers();
    Press(Seat(0).GetPlayerUI()->Find("Chat"));
    Advance(0.6);
    Press(OpenScreen(InGameScreens::Chat)->Find("Panel/send"));
    EXPECT_NE(OpenScreen(InGameScreens::Chat), nullptr);
    ScreenScript* message = Ui().GetScreen(InGameScreens::Message);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(TextOf(message->GetNode().Find("Panel/Message")), "Please enter any message to send");
    // The same wait as after a successful send, so an empty list means that nothing was on its
    // way.
    Advance(0.5);
    EXPECT_TRUE(Sent("sendMessage").empty());
}

TEST_F(OnlineChatTest, AReadyMadeLineIsSentByItsLabel) {
    StartThreePlayers();
    Press(Seat(0).GetPlayerUI()->Find("Chat"));
    Advance(0.6);
    platform::Node* line = OpenScreen(InGameScreens::Chat)->Find("Panel/Templates/2");
    // The label is read from the button, so the test does not depend on the wording. It must not
    // be empty, or an empty bubble would pass as a match.
    std::string label = TextOf(line->Find("Text"));
    ASSERT_FALSE(label.empty());
    Press(line);
    EXPECT_EQ(OpenScreen(InGameScreens::Chat), nullptr);
    EXPECT_EQ(BubbleText(0), label);
    Advance(0.5);
    ASSERT_EQ(Sent("sendMessage").size(), 1u);
    EXPECT_EQ(Sent("sendMessage")[0]["desc"], label);
}

TEST_F(OnlineChatTest, AnotherPlayersLineShowsAtHisSeatOnly) {
    StartThreePlayers();
    int sender = SeatOf("31");
    ServerSends("sendMessage", Json{{"from", "31"}, {"to", "31"}, {"title", "m"}, {"desc", "Hurry up!"}});
    EXPECT_TRUE(Bubble(sender)->IsActiveSelf());
    EXPECT_EQ(BubbleText(sender), "Hurry up!");
    EXPECT_FALSE(Bubble(0)->IsActiveSelf());
    EXPECT_FALSE(Bubble(SeatOf("30"))->IsActiveSelf());
    // Nobody seated sent it, or it is of no known kind: nothing shows.
    ServerSends("sendMessage", Json{{"from", "99"}, {"to", "99"}, {"title", "m"}, {"desc", "stranger"}});
    // This sender is seated, so only the unknown title "x" can keep the bubble away.
    ServerSends("sendMessage", Json{{"from", "30"}, {"to", "30"}, {"title", "x"}, {"desc", "odd"}});
    EXPECT_FALSE(Bubble(SeatOf("30"))->IsActiveSelf());
}

// The gift flies from the sender's timer bar to the receiver's in 0.4 s and goes 2 s later, on the
// sender's device as on the others.
TEST_F(OnlineChatTest, AGiftFliesFromTheSenderToTheReceiverAndGoes) {
    StartThreePlayers();
    int receiver = SeatOf("30");
    Press(Seat(receiver).GetPlayerUI()->Find("Gift"));
    platform::Node* gifts = OpenScreen(InGameScreens::Gift);
    ASSERT_NE(gifts, nullptr);
    Advance(0.6);
    Press(gifts->Find("Panel/Gifts/cake"));
    EXPECT_EQ(OpenScreen(InGameScreens::Gift), nullptr);
    ASSERT_EQ(GiftsFlying().size(), 1u);
    platform::Node& gift = *GiftsFlying()[0];
    EXPECT_EQ(PictureOf(&gift), "Gift/cake");
    // With the 0.05 s spent in Press, 0.55 s have passed: the 0.4 s flight is over and the gift is
    // still there.
    Advance(0.5);
    platform::Vec2 landed = gift.WorldPosition();
    platform::Vec2 target = Seat(receiver).GetGiftPos();
    EXPECT_NEAR(landed.x, target.x, 1.0);
    EXPECT_NEAR(landed.y, target.y, 1.0);
    std::vector<Json> sent = Sent("sendMessage");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["from"], UserId);
    // A gift is addressed to its receiver, while a chat line carries the sender's own id here.
    EXPECT_EQ(sent[0]["to"], "30");
    EXPECT_EQ(sent[0]["title"], "c");
    EXPECT_EQ(sent[0]["desc"], "cake");
    // Now 2.55 s have passed, just beyond the 2.4 s of flight and rest. The reference to the gift
    // must not be used from here on.
    Advance(2.0);
    EXPECT_TRUE(GiftsFlying().empty());

    ServerSends("sendMessage", Json{{"from", "31"}, {"to", UserId}, {"title", "c"}, {"desc", "rose"}});
    ASSERT_EQ(GiftsFlying().size(), 1u);
    // A gift for somebody not seated here flies nowhere.
    Advance(2.5);
    // The earlier gift has had time to go, so an empty layer speaks for this message alone.
    ServerSends("sendMessage", Json{{"from", "31"}, {"to", "99"}, {"title", "c"}, {"desc", "rose"}});
    EXPECT_TRUE(GiftsFlying().empty());
}

// Every participant's picture is fetched once however many reports list him: a person's from his stored
// progress, a computer's from the server's address with the placeholder host replaced.
TEST_F(OnlineChatTest, PicturesAreFetchedOncePerParticipantAndShownOnTheSeats) {
    Connect(3);
    ReportSeat bot = Seated("-1");
    bot.isBot = true;
    std::vector<ReportSeat> waiting{Seated(UserId), Seated("30")};
    // The two people appear in three reports in all, twice while waiting and once when play
    // starts, yet each may be asked for only once.
    Report(waiting, false);
    Report(waiting, false);
    platform::Json report = ReportOf({Seated(UserId, true), Seated("30"), bot}, true);
    // The computer's seat is the third entry of the report; its address begins with the
    // placeholder, which must be replaced before the download.
    report[2]["image"] = GameConstant::BOT_PICTURE_PLACEHOLDER + "/bots/7.png";
    ServerSends("playerObject", report);
    Advance(1.1);

    std::vector<WebRequest> fetches = RequestsOf(RequestType::GetplayerProgressData);
    // One request each for the user and player 30; the computer's seat has no stored progress to
    // ask for.
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_EQ(fetches[0].body, R"({"userId":"12"})");
    EXPECT_EQ(fetches[1].body, R"({"userId":"30"})");
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0], GameConstant::BOT_PICTURE_SERVER + "/bots/7.png");

    // The progress is JSON text inside a JSON string, hence the escaped quotes. An avatar name
    // leads to a built-in picture without a download.
    fetches[1].answer(
        RequestType::GetplayerProgressData,
        R"({"success":"1","result":{"userId":"30","playerProgress":"{\"profilePicture\":\"avatar3\",\"socialId\":\"\"}"}})",
        false, "");
    Advance(0.05);
    EXPECT_EQ(PictureOf(Seat(SeatOf("30")).GetPlayerUI()->Find("PhotoBG/Photo")), "user_icon/avatar3");
    // A failed download keeps the default picture.
    downloadAnswers[0](nullptr);
    Advance(0.05);
    EXPECT_EQ(PictureOf(Seat(SeatOf("-1")).GetPlayerUI()->Find("PhotoBG/Photo")), "user_icon/user");
}

TEST_F(OnlineChatTest, AFacebookPictureWithoutASocialIdIsAskedForAnEmptyIdAndAFailureKeepsTheDefault) {
    Connect(2);
    Report({Seated(UserId, true), Seated("30")});
    Advance(1.1);
    std::vector<WebRequest> fetches = RequestsOf(RequestType::GetplayerProgressData);
    ASSERT_EQ(fetches.size(), 2u);
    // Success is the number 1 here and the text "1" in the test above; both must be accepted. The
    // progress has no socialId member at all.
    fetches[1].answer(RequestType::GetplayerProgressData,
                      R"({"success":1,"result":{"userId":"30","playerProgress":"{\"profilePicture\":\"facebook\"}"}})",
                      false, "");
    ASSERT_EQ(downloads.size(), 1u);
    // The missing id leaves nothing between the base address and "/picture", and the request is
    // still made.
    EXPECT_EQ(downloads[0], GameConstant::FACEBOOK_GRAPH_URL + "/picture?type=large");
    downloadAnswers[0](nullptr);
    Advance(0.05);
    EXPECT_EQ(PictureOf(Seat(SeatOf("30")).GetPlayerUI()->Find("PhotoBG/Photo")), "user_icon/user");
    // The manager's picture for the player is checked as well as the one on the seat, so both keep
    // the default.
    EXPECT_EQ(manager->GetPlayerImage(30)->name, "user_icon/user");
}

}  // namespace
