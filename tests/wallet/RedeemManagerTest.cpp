/*
 * Drives the withdrawal screen through its buttons and input fields while a loopback server gives
 * the answers each test has set, then looks at the page on show, the message text, the player's
 * details and the request bodies. A test first sets coins and KYC answer and opens the screen,
 * then moves to the bank or Paytm page, types and presses. Requests pile up during a test, so the
 * waiting helpers count them before acting and wait for one more. Tests that loop over cases clear
 * the message or return to the main menu, so that one case does not show through in the next.
 */
#include "MoneyScreensFixture.h"
#include "wallet/RedeemManager.h"
#include "wallet/TransactionRecord.h"

namespace {

constexpr MainMenuScreens R = MainMenuScreens::RedeemAmount;

// Only the overall status and the bank name vary. The states of the single documents stay as they
// are, with the PAN "Not Submitted" even when the overall status is "Verified", so a payout
// allowed with this answer does not depend on the PAN.
std::string KycAnswer(const std::string& kycStatus, const std::string& bankName = "State Bank of India") {
    platform::Json data = {{"kyc_status", kycStatus},
                           {"adharCard_no", "234567890123"},
                           {"panCard_no", ""},
                           {"adharFron_img", ""},
                           {"adharBack_img", ""},
                           {"pan_img", ""},
                           {"bank_name", bankName},
                           {"accno", "001234567890"},
                           {"ifsc", "SBIN0001234"},
                           {"bank_city", "Pune"},
                           {"acc_holderName", "Asha Rao"},
                           {"is_mobileVerified", "Yes"},
                           {"is_aadharVerified", "Verified"},
                           {"is_panVerified", "Not Submitted"},
                           {"is_bankVerified", "Verified"},
                           {"aadharRejectionReason", ""},
                           {"panRejectionReason", ""},
                           {"bankRejectionReason", ""}};
    return platform::WriteJson({{"status", true}, {"success", 1}, {"msg", "Kyc details"}, {"data", data}});
}

// The ASSERT lines in these helpers return from the helper alone. After a failed wait the calling
// test is marked as failed but still runs its next lines.
class RedeemManagerTest : public MoneyScreensFixture {
protected:
    // Coins and answer are set before the screen opens, because opening it sends the KYC request
    // and the total it offers comes from the coins. Pass coins as the text the player record
    // holds, such as "250.75".
    void OpenRedeem(bool kycApproved = true, const std::string& coins = "500") {
        game->GetPlayerPersonalDetails().coins = coins;
        Answer(RequestType::GetKycDetails, KycAnswer(kycApproved ? "Verified" : "Pending"));
        // Taken before opening, so that a second call in the same test waits for its own fetch and
        // is not satisfied by an earlier one.
        std::size_t fetched = HitsOf(RequestType::GetKycDetails).size();
        Open(R);
        ASSERT_TRUE(RunUntilAnswered(RequestType::GetKycDetails, fetched + 1));
        // Leaves the screen a moment to act on the answer before the test reads the page.
        Run(0.1);
    }
    RedeemScreens Page() { return RedeemManager::instanse->CurrentScreen(); }
    std::size_t Requests(RequestType type) { return HitsOf(type).size(); }
    // Sends a payout from the page on show and waits for its answer.
    void Withdraw(const std::string& button, RequestType expected) {
        // With one earlier payout of this type the wait below asks for two, so an old answer
        // cannot end it.
        std::size_t before = Requests(expected);
        Press(R, button);
        ASSERT_TRUE(RunUntilAnswered(expected, before + 1));
        Run(0.1);
    }
};

TEST_F(RedeemManagerTest, OpeningFetchesTheKycOnceAndTheBankPageShowsItsAccount) {
    OpenRedeem(true, "500");
    std::vector<LoopbackServer::Hit> fetches = HitsOf(RequestType::GetKycDetails);
    ASSERT_EQ(fetches.size(), 1u);
    // The bodies are compared as raw text, so the user id has to be sent as a string and no
    // further field may appear.
    EXPECT_EQ(fetches[0].body, R"({"userId":"17"})");
    EXPECT_EQ(Page(), RedeemScreens::WithdrawalScreen);
    EXPECT_FLOAT_EQ(RedeemManager::instanse->TotalRedeemableWallet(), 500);
    EXPECT_TRUE(game->GetPlayerPersonalDetails().isKycApproved);
    Press(R, "Pages/WithdrawalScreen/bankTransfer");
    EXPECT_EQ(Page(), RedeemScreens::BanktransferScreen);
    const std::string details = "Pages/BanktransferScreen/Details/";
    EXPECT_EQ(TextOf(R, details + "AccountHolderName/Value"), "Asha Rao");
    // The leading zeros must survive: an account number turned into a numeric value on the way
    // would come out as 1234567890.
    EXPECT_EQ(TextOf(R, details + "AccountNo/Value"), "001234567890");
    EXPECT_EQ(TextOf(R, details + "BankName/Value"), "State Bank of India");
    EXPECT_EQ(TextOf(R, details + "IfscCode/Value"), "SBIN0001234");
    // The field starts at "0", an amount the bank page itself refuses, so a player has to type
    // something before a payout can go out.
    EXPECT_EQ(Find(R, "Pages/BanktransferScreen/Amount").GetComponent<platform::InputField>()->GetText(), "0");
}

TEST_F(RedeemManagerTest, AKycAnswerThatFoundNothingShowsItsTextAndTheKycStaysUnapproved) {
    // Starts as true so that the last expectation can tell a flag left alone from one that the
    // failed answer cleared.
    game->GetPlayerPersonalDetails().isKycApproved = true;
    Answer(RequestType::GetKycDetails, R"({"status":false,"success":0,"msg":"Kyc details not found"})");
    Open(R);
    ASSERT_TRUE(RunUntilAnswered(RequestType::GetKycDetails));
    Run(0.1);
    EXPECT_EQ(MessageText(), "Kyc details not found");
    // No details are stored from such an answer, which is how the screen's own record differs from
    // the player's flag.
    EXPECT_FALSE(RedeemManager::instanse->KycDetails().has_value());
    EXPECT_TRUE(game->GetPlayerPersonalDetails().isKycApproved) << "unchanged";
}

TEST_F(RedeemManagerTest, BankAmountsOutsideTheBoundsAreRefusedWithTheirText) {
    struct Case {
        const char* coins;
        const char* amount;
        const char* message;
    } cases[] = {
        {"500", "", "Please Enter valid amount to withdraw"},
        {"500", "0", "Please Enter valid amount to withdraw"},
        {"500", "0.00", "Please Enter valid amount to withdraw"},
        {"500", "99.5", "Withdraw amount should be in between 100 to 500"},
        {"500", "600", "Withdraw amount should be in between 100 to 500"},
        {"250.75", "251", "Withdraw amount should be in between 100 to 250.75"},
        {"500", "1.", "Please Enter valid amount to withdraw"},
    };
    for (const Case& c : cases) {
        // Each case opens the screen anew because its coins set the upper bound; the return to the
        // main menu at the end of the turn makes that possible.
        OpenRedeem(true, c.coins);
        Press(R, "Pages/WithdrawalScreen/bankTransfer");
        Type(R, "Pages/BanktransferScreen/Amount", c.amount);
        Press(R, "Pages/BanktransferScreen/BankWithdraw");
        EXPECT_EQ(MessageText(), c.message) << c.amount;
        PressMessage("Single/Ok");
        Open(MainMenuScreens::MainMenu);
    }
    // Counted once for all cases: a refusal on the page must not reach the server.
    EXPECT_EQ(Requests(RequestType::WithdrawBank), 0u);
}

// The case of 49 with the number "12" breaks both rules and gets the amount's text, which shows
// that the amount is looked at first. The total is an upper bound here too, so 500.01 fails
// against 500, while 50 passes and lets the number be judged: nine digits or none are refused.
TEST_F(RedeemManagerTest, PaytmAmountsAndNumbersAreCheckedInOrderAndNothingIsSent) {
    struct Case {
        const char* amount;
        const char* mobile;
        const char* message;
    } cases[] = {
        {"", "9123456780", "Please Enter valid amount to withdraw"},
        {"49", "9123456780", "Withdraw amount should be greater than or equals to 50"},
        {"49", "12", "Withdraw amount should be greater than or equals to 50"},
        {"500.01", "9123456780", "Withdraw amount should be less than or equals to your total amount"},
        {"50", "912345678", "Please enter valid mobile number which is linked with Paytm."},
        {"50", "", "Please enter valid mobile number which is linked with Paytm."},
    };
    // Opened with a pending KYC, so the refusals below cannot come from an approval that Paytm
    // does not ask for.
    OpenRedeem(false, "500");
    Press(R, "Pages/WithdrawalScreen/Paytm");
    EXPECT_EQ(MessageText(), "") << "Paytm needs no KYC";
    for (const Case& c : cases) {
        Type(R, "Pages/PaytmScreen/Amount", c.amount);
        Type(R, "Pages/PaytmScreen/Mobile", c.mobile);
        Press(R, "Pages/PaytmScreen/PaytmWithdraw");
        EXPECT_EQ(MessageText(), c.message) << c.amount << " " << c.mobile;
        // Dismissed in each turn, otherwise the text read in the next one could be left over from
        // this one.
        PressMessage("Single/Ok");
    }
    EXPECT_EQ(Requests(RequestType::WithdrawPaytm) + Requests(RequestType::WithdrawBank), 0u);
}

// Both payout requests go to one address; the body tells them apart.
TEST_F(RedeemManagerTest, PaytmPayoutsUpToAHundredAreAPaytmRequestAndLargerOnesAGeneralRequestMarkedPaytm) {
    // A handled answer that is no success: the Paytm request shows nothing, the general one its text.
    struct Case {
        const char* amount;
        const char* body;
        const char* message;
    } cases[] = {
        {"50", R"({"userId":"17","withdrawAmount":"50","userMobileNo":"9123456780"})", ""},
        {"100", R"({"userId":"17","withdrawAmount":"100","userMobileNo":"9123456780"})", ""},
        {"100.5",
         R"({"userId":"17","withdrawAmount":"100.5","paymentType":"paytm","userMobileNo":"9123456780","orderId":null})",
         "held"},
    };
    // Set once under the Paytm type, this answer also reaches the general request, because the
    // address is shared. Its success value of 7 is what makes the two kinds of request react
    // differently.
    Answer(RequestType::WithdrawPaytm, R"({"status":true,"success":7,"msg":"held"})");
    OpenRedeem(false, "500");
    Press(R, "Pages/WithdrawalScreen/Paytm");
    for (const Case& c : cases) {
        Type(R, "Pages/PaytmScreen/Amount", c.amount);
        Type(R, "Pages/PaytmScreen/Mobile", "9123456780");
        // Counts every hit, not those of one type, since which kind of request goes out is the
        // very thing the body has to show.
        std::size_t before = server.HitCount();
        Press(R, "Pages/PaytmScreen/PaytmWithdraw");
        ASSERT_TRUE(RunUntil([&] { return server.HitCount() > before; }));
        EXPECT_EQ(server.Hits().back().body, c.body) << c.amount;
        // The hit is counted when the request arrives, which can be before the game has dealt with
        // the answer. The loading screen going away marks that end, and only then does an empty
        // message text mean that none was shown.
        ASSERT_TRUE(RunUntil([&] { return !Menu().IsScreenActive(MainMenuScreens::LoadingScreen); }));
        Run(0.1);
        EXPECT_EQ(MessageText(), c.message) << c.amount;
        // Removed directly and not through its button, because the first two cases show no message
        // that could be pressed.
        Menu().DestroyScreen(MainMenuScreens::Message);
    }
}

// No number is typed in this test, so the one in the body comes from the player's own details. The
// amount of 100 is the lower bound itself and is accepted. A status of true with a success of 0 is
// still no payout, and the service's text is shown unchanged.
TEST_F(RedeemManagerTest, ABankPayoutWithinTheBoundsCarriesTheRegisteredNumberAndNoOrder) {
    Answer(RequestType::WithdrawBank, R"({"status":true,"success":0,"msg":"Insufficient balance"})");
    OpenRedeem(true, "500");
    Press(R, "Pages/WithdrawalScreen/bankTransfer");
    Type(R, "Pages/BanktransferScreen/Amount", "100");
    Withdraw("Pages/BanktransferScreen/BankWithdraw", RequestType::WithdrawBank);
    EXPECT_EQ(
        HitsOf(RequestType::WithdrawBank).back().body,
        R"({"userId":"17","withdrawAmount":"100","paymentType":"bank","userMobileNo":"9876543210","orderId":null})");
    EXPECT_EQ(MessageText(), "Insufficient balance");
}

TEST_F(RedeemManagerTest, WithoutAnApprovedKycTheBankWayLeadsToTheKycAndPaytmDoesNot) {
    // The approval is asked for twice, once on the way to the bank page and once at its withdraw
    // button; the loop takes each in turn.
    for (const char* button : {"Pages/WithdrawalScreen/bankTransfer", "Pages/BanktransferScreen/BankWithdraw"}) {
        OpenRedeem(false);
        // Without approval the choice page does not let the player through, so the bank page is
        // put on show directly to reach its withdraw button.
        if (std::string(button).find("BankWithdraw") != std::string::npos)
            RedeemManager::instanse->showScreen(RedeemScreens::BanktransferScreen);
        // 150 lies within 100 to 500, so the amount cannot be the reason for the message that
        // follows.
        Type(R, "Pages/BanktransferScreen/Amount", "150");
        Press(R, button);
        EXPECT_EQ(MessageText(), RedeemManager::KycPromptText) << button;
        EXPECT_EQ(ButtonLabel("Dual/Yes"), "KYC Status");
        EXPECT_EQ(ButtonLabel("Dual/No"), "Cancel");
        PressMessage("Dual/Yes");
        EXPECT_TRUE(RunUntil([&] { return Menu().IsScreenActive(MainMenuScreens::KYC); })) << button;
    }
    EXPECT_EQ(Requests(RequestType::WithdrawBank), 0u);
}

// A status of false hides the service's text behind a general one, even though "Unauthorized" was
// sent. With a status of true and a success of 2 the text is shown as it came, except for the one
// about the minimum of 100, which is replaced by a longer text that points to Paytm.
TEST_F(RedeemManagerTest, BankAnswersAreShownAsTheServiceMeantThem) {
    struct Case {
        const char* answer;
        const char* message;
    } cases[] = {
        {R"({"status":false,"success":0,"msg":"Unauthorized"})", "Server response not found."},
        {R"({"status":true,"success":2,"msg":"Withdraw amount should be greater than or equal 100"})",
         "Withdraw amount should be greater than or equal to 100. If you want to withdraw this amount then use Paytm "
         "transfer."},
        {R"({"status":true,"success":2,"msg":"Bank details are not verified"})", "Bank details are not verified"},
    };
    for (const Case& c : cases) {
        Answer(RequestType::WithdrawBank, c.answer);
        OpenRedeem(true, "500");
        Press(R, "Pages/WithdrawalScreen/bankTransfer");
        // 120 passes the page's own bounds, so the request goes out and the message can only come
        // from the answer.
        Type(R, "Pages/BanktransferScreen/Amount", "120");
        Withdraw("Pages/BanktransferScreen/BankWithdraw", RequestType::WithdrawBank);
        EXPECT_EQ(MessageText(), c.message) << c.answer;
        Menu().DestroyScreen(MainMenuScreens::Message);
        Open(MainMenuScreens::MainMenu);
    }
}

// The page would stop an amount below 100 itself, so the test sends 100, which passes, and lets
// the server answer with the refusal anyway. The offer is a message with two buttons, and
// accepting it changes the page within the same screen.
TEST_F(RedeemManagerTest, TheBankRefusalUnderAHundredOffersThePaytmPage) {
    Answer(RequestType::WithdrawBank,
           R"({"status":true,"success":2,"msg":"Withdraw amount should be greater than or equal 100"})");
    OpenRedeem(true, "500");
    Press(R, "Pages/WithdrawalScreen/bankTransfer");
    Type(R, "Pages/BanktransferScreen/Amount", "100");
    Withdraw("Pages/BanktransferScreen/BankWithdraw", RequestType::WithdrawBank);
    EXPECT_EQ(ButtonLabel("Dual/Yes"), "PayTm");
    PressMessage("Dual/Yes");
    EXPECT_EQ(Page(), RedeemScreens::PaytmScreen);
}

// A payout that succeeds is followed by a new login request, whose answer replaces the balances.
// The screen opens with 500 coins and the login answer carries 350, so finding 350 afterwards
// proves that the answer was used and not a sum worked out on the page.
TEST_F(RedeemManagerTest, AnAcceptedPayoutRefreshesTheBalancesAndLeavesForTheMainMenuUnderItsMessage) {
    struct Case {
        const char* button;
        const char* amount;
        RequestType type;
    } cases[] = {
        {"Pages/BanktransferScreen/BankWithdraw", "150", RequestType::WithdrawBank},
        {"Pages/PaytmScreen/PaytmWithdraw", "60", RequestType::WithdrawPaytm},
    };
    for (const Case& c : cases) {
        Answer(c.type, R"({"status":true,"success":1,"msg":"sent"})");
        Answer(RequestType::Login, LoginAnswer("150", "200", "Verified", "350"));
        OpenRedeem(true, "500");
        bool bank = c.type == RequestType::WithdrawBank;
        // Both payout pages are reached directly, without the choice page, since only what follows
        // an accepted payout matters here.
        RedeemManager::instanse->showScreen(bank ? RedeemScreens::BanktransferScreen : RedeemScreens::PaytmScreen);
        Type(R, bank ? "Pages/BanktransferScreen/Amount" : "Pages/PaytmScreen/Amount", c.amount);
        // Filled in for both cases to keep the loop simple; a bank payout takes the registered
        // number and ignores this field.
        Type(R, "Pages/PaytmScreen/Mobile", "9123456780");
        // Has to be read before the payout: the login request follows its answer and may already
        // have arrived when Withdraw returns, and a later count would then wait for a second one.
        std::size_t logins = Requests(RequestType::Login);
        Withdraw(c.button, c.type);
        ASSERT_TRUE(RunUntil([&] { return Requests(RequestType::Login) > logins; }));
        ASSERT_TRUE(RunUntil([&] { return Menu().IsScreenActive(MainMenuScreens::MainMenu); }));
        // The message must outlive the change of screen, so it is read only once the main menu is
        // active.
        EXPECT_EQ(MessageText(), RedeemManager::WithdrawnText) << c.button;
        EXPECT_EQ(game->GetPlayerPersonalDetails().coins, "350");
        EXPECT_EQ(game->GetPlayerPersonalDetails().winWallet, "200");
        PressMessage("Single/Ok");
    }
}

// The service's text appears only for a status of false with a success of 0. Another success value
// beside a status of false gives the general text, and a status of true with an unknown value such
// as 5 shows nothing at all. This differs from the bank payout, where a status of false always
// hides the text.
TEST_F(RedeemManagerTest, PaytmRefusalsShowTheServiceTextOnlyForItsPlainRefusal) {
    struct Case {
        const char* answer;
        const char* message;
    } cases[] = {
        {R"({"status":false,"success":0,"msg":"Minimum withdrawal is 50"})", "Minimum withdrawal is 50"},
        {R"({"status":false,"success":3,"msg":"Something"})", "Server response not found."},
        {R"({"status":true,"success":5,"msg":"Something"})", ""},
    };
    for (const Case& c : cases) {
        Answer(RequestType::WithdrawPaytm, c.answer);
        OpenRedeem(false, "500");
        Press(R, "Pages/WithdrawalScreen/Paytm");
        Type(R, "Pages/PaytmScreen/Amount", "60");
        Type(R, "Pages/PaytmScreen/Mobile", "9123456780");
        Withdraw("Pages/PaytmScreen/PaytmWithdraw", RequestType::WithdrawPaytm);
        EXPECT_EQ(MessageText(), c.message) << c.answer;
        Menu().DestroyScreen(MainMenuScreens::Message);
        Open(MainMenuScreens::MainMenu);
    }
}

// Back goes up one level at a time: from either payout page to the choice, and only from there out
// of the screen.
TEST_F(RedeemManagerTest, BackReturnsToTheChoiceAndFromTheChoiceToTheMainMenu) {
    OpenRedeem(true);
    for (const char* page : {"Pages/WithdrawalScreen/Paytm", "Pages/WithdrawalScreen/bankTransfer"}) {
        Press(R, page);
        EXPECT_NE(Page(), RedeemScreens::WithdrawalScreen);
        Press(R, "Buttons/back");
        EXPECT_EQ(Page(), RedeemScreens::WithdrawalScreen);
    }
    Press(R, "Buttons/back");
    EXPECT_TRUE(RunUntil([&] { return Menu().IsScreenActive(MainMenuScreens::MainMenu); }));
}

// The request belongs to the page and not to the screen, so opening the screen sends none. One row
// in the answer makes one child in the list, and the minus sign of the amount is kept in its text.
TEST_F(RedeemManagerTest, TheHistoryPageListsTheFirstPageOfTransactionsWhenItComesIntoView) {
    Answer(RequestType::GetRechargeHistoryData,
           R"({"success":1,"result":[{"transactionDate":"2024-01-02 13:04:05","transactionAmount":"-120",)"
           R"("transactionStatus":"Pending","transactionId":"W1"}]})");
    OpenRedeem(true);
    EXPECT_EQ(Requests(RequestType::GetRechargeHistoryData), 0u) << "nothing asked before the page shows";
    Press(R, "Pages/WithdrawalScreen/withdralHistory");
    ASSERT_TRUE(RunUntilAnswered(RequestType::GetRechargeHistoryData));
    Run(0.1);
    platform::Node& list = Find(R, "Pages/WithdrawalHistoryScreen/History/List/Content");
    ASSERT_EQ(list.ChildCount(), 1u);
    EXPECT_EQ(list.Child(0).Find("Amount")->GetComponent<platform::Text>()->GetText(), "Amount : -120");
    EXPECT_EQ(list.Child(0).Find("Status")->GetComponent<platform::Text>()->GetText(), "Status : Pending");
}

// The bank way into the KYC (changing the bank details, or a bank payout without an approved KYC) opens the
// KYC on its bank page, and the KYC's back leads here again instead of to the main menu.
TEST_F(RedeemManagerTest, TheBankWayIntoTheKycOpensItsBankPageAndBackComesBackHere) {
    struct Case {
        bool kycApproved;
        const char* page;
        const char* button;
    } cases[] = {
        {true, "Pages/WithdrawalScreen/bankTransfer", "Pages/BanktransferScreen/kyc_bank"},
        {false, "", "Pages/WithdrawalScreen/bankTransfer"},
    };
    for (const Case& c : cases) {
        OpenRedeem(c.kycApproved);
        // An empty page name means the button is already on the choice page, where the screen
        // opens.
        if (*c.page) Press(R, c.page);
        Press(R, c.button);
        // Without approval the prompt stands in between and has to be accepted; with approval the
        // button leads straight to the KYC.
        if (!c.kycApproved) PressMessage("Dual/Yes");
        ASSERT_TRUE(RunUntil([&] { return Menu().IsScreenActive(MainMenuScreens::KYC); })) << c.button;
        EXPECT_TRUE(Menu().isComeFromRedeem) << c.button;
        // The number is taken from the requests so far, since every turn of the loop adds more and
        // a fixed one would not suit both turns.
        ASSERT_TRUE(RunUntilAnswered(RequestType::GetKycDetails, HitsOf(RequestType::GetKycDetails).size()));
        EXPECT_TRUE(RunUntil([&] { return IsActive(MainMenuScreens::KYC, "Pages/Kyc/BankDetails"); })) << c.button;
        EXPECT_FALSE(IsActive(MainMenuScreens::KYC, "Pages/Kyc/Details")) << c.button;
        Press(MainMenuScreens::KYC, "Header/Back");
        EXPECT_TRUE(RunUntil([&] { return Menu().IsScreenActive(R); })) << c.button;
        Open(MainMenuScreens::MainMenu);
        EXPECT_FALSE(Menu().isComeFromRedeem) << "the main menu forgets the way";
    }
}

}  // namespace
