/*
 * Feeds the transaction history screen prepared server answers and checks the rows it builds, the
 * dates it rewrites and the page number it keeps. An answer is set before the step that asks for
 * it, either opening the screen or pressing a paging button; then the test waits for the request
 * to be answered and lets a few more frames pass before it reads the rows. Requests are counted
 * over the whole test, so the expected number rises with each page asked for. Page numbers start
 * at 0 and are checked both in the request body and in the component.
 */
#include "MoneyScreensFixture.h"
#include "wallet/TransactionRecord.h"

namespace {

constexpr MainMenuScreens H = MainMenuScreens::TransactionHistory;

// Builds a successful answer whose rows differ only in their id, which is enough to tell pages
// apart. An empty list gives an empty result array, the answer for a page past the end.
std::string HistoryAnswer(std::initializer_list<const char*> ids) {
    platform::Json rows = platform::Json::array();
    for (const char* id : ids) {
        rows.push_back({{"transactionDate", "2021-03-05 09:07:03"},
                        {"transactionAmount", 50},
                        {"transactionStatus", "Yes"},
                        {"transactionId", id}});
    }
    return platform::WriteJson({{"success", 1}, {"result", rows}});
}

class TransactionRecordTest : public MoneyScreensFixture {
protected:
    TransactionRecord& Record() { return *Screen(H)->GetComponent<TransactionRecord>(); }
    platform::Node& List() { return Find(H, "Page/List/Content"); }
    std::vector<std::string> ShownIds() {
        std::vector<std::string> ids;
        for (const auto& row : List().Children()) {
            // Inactive rows are skipped, so a row that is still in the list but hidden does not
            // count as shown. The text includes its label, as in "Transaction Id : A1".
            if (row->IsActiveSelf()) ids.push_back(row->Find("Id")->GetComponent<platform::Text>()->GetText());
        }
        return ids;
    }
    // The second argument is the total of answered requests since the test began, not those of
    // this press. After opening, that total is 1, so a press that sends nothing is passed 1 and
    // the wait ends at once, while the first press that does send is passed 2.
    void Turn(const std::string& button, std::size_t answered) {
        Press(H, "Page/" + button);
        ASSERT_TRUE(RunUntilAnswered(RequestType::GetRechargeHistoryData, answered));
        Run(0.1);
    }
};

TEST_F(TransactionRecordTest, OpeningListsTheFirstPageWithEachRowsTexts) {
    // The rows mix types on purpose of the check: amounts and ids come both as numbers and as
    // texts, and success is the text "1". Each must be shown the same way whichever type it has.
    Answer(
        RequestType::GetRechargeHistoryData,
        R"({"success":"1","result":[)"
        R"({"transactionDate":"2021-03-05 09:07:03","transactionAmount":50,"transactionStatus":"Yes","transactionId":"A1"},)"
        R"({"transactionDate":"2024-12-31 23:59:00","transactionAmount":"-120.5","transactionStatus":"No","transactionId":7},)"
        R"({"transactionDate":"2025-01-01 10:00:00","transactionAmount":"-80","transactionStatus":"Pending","transactionId":8}]})");
    Open(H);
    ASSERT_TRUE(RunUntilAnswered(RequestType::GetRechargeHistoryData));
    Run(0.1);
    // The first page is asked for as "0", and the page number travels as text.
    EXPECT_EQ(HitsOf(RequestType::GetRechargeHistoryData)[0].body,
              R"({"customerId":"17","transactionId":"","pageNo":"0"})");
    ASSERT_EQ(List().ChildCount(), 3u);
    auto text = [&](std::size_t row, const char* child) {
        return List().Child(row).Find(child)->GetComponent<platform::Text>()->GetText();
    };
    EXPECT_EQ(text(0, "Amount"), "Amount : 50");
    EXPECT_EQ(text(0, "Date"), "Date - 5/3/2021   Time - 9:7:3");
    EXPECT_EQ(text(0, "Status"), "Status : Success");
    EXPECT_EQ(text(0, "Id"), "Transaction Id : A1");
    EXPECT_EQ(text(1, "Amount"), "Amount : -120.5");
    EXPECT_EQ(text(1, "Date"), "Date - 31/12/2024   Time - 23:59:0");
    EXPECT_EQ(text(1, "Status"), "Status : Failed");
    EXPECT_EQ(text(1, "Id"), "Transaction Id : 7");
    EXPECT_EQ(text(2, "Status"), "Status : Pending") << "a withdrawal still waiting has not failed";
    // Relations between the colour channels are compared, not exact values, so a shade may change
    // as long as the three states stay apart. Amber must have more red than the failure colour and
    // over twice its green.
    auto colour = [&](std::size_t row) {
        return List().Child(row).Find("Status")->GetComponent<platform::Text>()->GetColor();
    };
    EXPECT_GT(colour(0).g, colour(0).r) << "a success is green";
    EXPECT_GT(colour(1).r, colour(1).g) << "a failure is red";
    EXPECT_GT(colour(2).r, colour(1).r) << "a waiting withdrawal is amber, not red";
    EXPECT_GT(colour(2).g, colour(1).g * 2) << "a waiting withdrawal is amber, not red";
}

TEST_F(TransactionRecordTest, DatesShowWithoutLeadingZerosAndATextThatIsNoDateAsItCame) {
    // The third text has the right shape but month 13, and the fourth has a T where a space
    // belongs. Both are shown unchanged after "Date - ", without the time part that a readable
    // date gets.
    struct Case {
        const char* date;
        const char* shown;
    } cases[] = {
        {"2021-03-05 09:07:03", "Date - 5/3/2021   Time - 9:7:3"},
        {"2000-10-20 00:00:00", "Date - 20/10/2000   Time - 0:0:0"},
        {"2021-13-05 09:07:03", "Date - 2021-13-05 09:07:03"},
        {"2021-03-05T09:07:03", "Date - 2021-03-05T09:07:03"},
        {"yesterday", "Date - yesterday"},
        {"", "Date - "},
    };
    for (const Case& c : cases) EXPECT_EQ(TransactionRecord::DateText(c.date), c.shown) << c.date;
}

TEST_F(TransactionRecordTest, PagingMovesOnePageAtATimeAndAnEmptyPageKeepsTheOneShown) {
    Answer(RequestType::GetRechargeHistoryData, HistoryAnswer({"A1", "A2"}));
    Open(H);
    ASSERT_TRUE(RunUntilAnswered(RequestType::GetRechargeHistoryData));
    Run(0.1);

    Turn("prev_history", 1);
    EXPECT_EQ(MessageText(), TransactionRecord::FrontPageText);
    EXPECT_EQ(HitsOf(RequestType::GetRechargeHistoryData).size(), 1u) << "nothing sent";
    // The message is dismissed before the next turn, so a later check cannot read its text by
    // mistake.
    PressMessage("Single/Ok");

    Answer(RequestType::GetRechargeHistoryData, HistoryAnswer({"B1"}));
    Turn("next_history", 2);
    EXPECT_EQ(HitsOf(RequestType::GetRechargeHistoryData)[1].body,
              R"({"customerId":"17","transactionId":"","pageNo":"1"})");
    EXPECT_EQ(Record().CurrentPage(), 1);
    EXPECT_EQ(ShownIds(), std::vector<std::string>{"Transaction Id : B1"}) << "the new page replaces the old";

    Answer(RequestType::GetRechargeHistoryData, HistoryAnswer({}));
    // Page 2 is requested and comes back empty, so the number returns from 2 to 1 and the rows of
    // page 1 stay.
    Turn("next_history", 3);
    EXPECT_EQ(MessageText(), TransactionRecord::NoRecordText);
    EXPECT_EQ(Record().CurrentPage(), 1);
    EXPECT_EQ(ShownIds(), std::vector<std::string>{"Transaction Id : B1"});
    PressMessage("Single/Ok");

    Answer(RequestType::GetRechargeHistoryData, HistoryAnswer({"A1", "A2"}));
    Turn("prev_history", 4);
    // This request confirms the step back: from page 1 the button asks for 0, whereas a number
    // left at 2 would have asked for 1.
    EXPECT_EQ(HitsOf(RequestType::GetRechargeHistoryData)[3].body,
              R"({"customerId":"17","transactionId":"","pageNo":"0"})");
    EXPECT_EQ(Record().CurrentPage(), 0);
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"Transaction Id : A1", "Transaction Id : A2"}));
}

TEST_F(TransactionRecordTest, AFailedOrEmptyAnswerReturnsToThePageShownWithItsMessage) {
    struct Case {
        const char* answer;
        // An empty body produces a message of the client's own. A refusal with success 0 shows
        // none, even though the answer carries a text.
        const char* message;
    } cases[] = {
        {"", "Server response not found."},
        {R"({"success":0,"message":"nothing"})", ""},
    };
    for (const Case& c : cases) {
        Answer(RequestType::GetRechargeHistoryData, HistoryAnswer({"A1"}));
        // Hits add up over the rounds. The first round starts at 0 and waits for 1, then 2; the
        // second starts at 2 and waits for 3, then 4.
        std::size_t before = HitsOf(RequestType::GetRechargeHistoryData).size();
        Open(H);
        ASSERT_TRUE(RunUntilAnswered(RequestType::GetRechargeHistoryData, before + 1));
        Run(0.1);
        Answer(RequestType::GetRechargeHistoryData, c.answer);
        Turn("next_history", HitsOf(RequestType::GetRechargeHistoryData).size() + 1);
        EXPECT_EQ(MessageText(), c.message) << c.answer;
        EXPECT_EQ(ShownIds(), std::vector<std::string>{"Transaction Id : A1"}) << c.answer;
        // The message is removed and the main menu opened, so the next round enters the history
        // screen afresh.
        Menu().DestroyScreen(MainMenuScreens::Message);
        Open(MainMenuScreens::MainMenu);
    }
    // An answer refused by the back end keeps the page number it asked for: the next press goes on from it.
}

}  // namespace
