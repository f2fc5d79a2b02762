/*
 * Checks what the leaderboard screen makes of the back end's answers: ranked rows, an empty list
 * or a message pop-up. Each test scripts an answer and opens the screen through OpenBoard, then
 * reads the result from the rows or the pop-up.
 */
#include "MoneyScreensFixture.h"
#include "wallet/LeaderBoard.h"

namespace {

constexpr MainMenuScreens L = MainMenuScreens::LeaderBoard;

class LeaderBoardTest : public MoneyScreensFixture {
protected:
    void OpenBoard(const std::string& answer) {
        Answer(RequestType::Leaderboard, answer);
        // HitsOf keeps earlier requests, so a repeated opening must wait for one more than before;
        // a fixed count of 1 would already be met.
        std::size_t before = HitsOf(RequestType::Leaderboard).size();
        Open(L);
        ASSERT_TRUE(RunUntilAnswered(RequestType::Leaderboard, before + 1));
        Run(0.1);
    }
    // Joins each row as "rank name balance" in child order, so comparing the result also checks
    // the sorting.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        platform::Node& list = Find(L, "List/Content");
        for (const auto& row : list.Children()) {
            auto text = [&](const char* child) { return row->Find(child)->GetComponent<platform::Text>()->GetText(); };
            rows.push_back(text("Rank") + " " + text("Name") + " " + text("Balance"));
        }
        return rows;
    }
};

TEST_F(LeaderBoardTest, PlayersAreRankedByBalanceAndBalancesNotAboveZeroShowAsZeroInTheirOrder) {
    OpenBoard(R"({"status":true,"message":"Success","result":[)"
              R"({"userId":"1","userName":"Ravi","availableBalance":"50"},)"
              R"({"userId":"2","userName":"Asha","availableBalance":"200"},)"
              R"({"userId":"3","userName":"Meera","availableBalance":"0"},)"
              R"({"userId":"4","userName":"Kiran","availableBalance":"-10"},)"
              R"({"userId":"5","userName":null,"availableBalance":"50.5"},)"
              R"({"userId":"6","userName":"Dev","availableBalance":"lots"}]})");
    EXPECT_EQ(HitsOf(RequestType::Leaderboard)[0].body, "{}");
    // The null name leaves an empty text, hence the two spaces before 50.5. Meera, Kiran and Dev
    // ("0", "-10", "lots") keep the answer's order.
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"1 Asha 200", "2  50.5", "3 Ravi 50", "4 Meera 0", "5 Kiran 0", "6 Dev 0"}));
}

TEST_F(LeaderBoardTest, AnswersThatListNobodySayWhyOrShowAnEmptyList) {
    struct Case {
        const char* answer;
        // In the first case a player is listed, but with the message "Fetched" instead of
        // "Success" neither rows nor a pop-up appear.
        const char* message;
    } cases[] = {
        {R"({"status":true,"message":"Fetched","result":[{"userId":"1","userName":"Ravi","availableBalance":"50"}]})",
         ""},
        {R"({"status":false,"message":"Leaderboard is resting"})", "Leaderboard is resting"},
        {R"({"status":true,"message":"Success","result":[]})", "No record found"},
        {"", "Server response not found."},
    };
    for (const Case& c : cases) {
        OpenBoard(c.answer);
        EXPECT_EQ(MessageText(), c.message) << c.answer;
        EXPECT_TRUE(Rows().empty()) << c.answer;
        // Otherwise MessageText could read this case's pop-up in the next one.
        Menu().DestroyScreen(MainMenuScreens::Message);
        Open(MainMenuScreens::MainMenu);
    }
}

TEST_F(LeaderBoardTest, NoRecordLeadsBackToTheMainMenu) {
    OpenBoard(R"({"status":true,"message":"Success","result":[]})");
    PressMessage("Single/Ok");
    EXPECT_TRUE(RunUntil([&] { return Menu().IsScreenActive(MainMenuScreens::MainMenu); }));
}

}  // namespace
