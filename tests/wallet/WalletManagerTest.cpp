/*
 * Takes the wallet screen through showing balances, depositing and withdrawing, with prepared
 * server answers in place of a back end. The balance request is a login request, so OpenWallet
 * sets the login answer, opens the screen and waits, and each test goes on from known balances. A
 * submitted form ends in a toast, a payment page in the browser or a withdrawal request, and the
 * tests check that outcome together with the active part of the wallet. Requests add up over a
 * test, so cases that run in a loop note the count before they act.
 */
#include "MoneyScreensFixture.h"
#include "wallet/NativeFunctionalityIntegration.h"
#include "wallet/WalletManager.h"

namespace {

constexpr MainMenuScreens W = MainMenuScreens::Wallet;

class WalletManagerTest : public MoneyScreensFixture {
protected:
    // The wallet open on its balances, after the answer to its balance request.
    void OpenWallet(const std::string& mainWallet = "150", const std::string& winWallet = "350",
                    const std::string& kycStatus = "Pending") {
        // Set before the screen opens, because opening is what sends the request. The default
        // leaves the KYC pending, which blocks the withdrawal form; tests that need the form pass
        // "Verified".
        Answer(RequestType::Login, LoginAnswer(mainWallet, winWallet, kycStatus));
        Open(W);
        ASSERT_TRUE(RunUntilAnswered(RequestType::Login));
        Run(0.1);
    }
    // Valid only while a wallet exists, since the instance is dereferenced unchecked.
    WalletScreens Active() { return WalletManager::instance->GetActiveScreen(); }
    std::size_t Requests(RequestType type) { return HitsOf(type).size(); }
};

TEST_F(WalletManagerTest, OpeningAsksForFreshBalancesWithTheStoredLoginAndShowsThem) {
    OpenWallet("250.5", "120", "Verified");
    std::vector<LoopbackServer::Hit> logins = HitsOf(RequestType::Login);
    ASSERT_EQ(logins.size(), 1u);
    platform::Json body = BodyOf(logins[0]);
    EXPECT_EQ(body["email"], "9876543210");
    EXPECT_EQ(body["password"], "secret-words");
    EXPECT_EQ(body["LoginType"], "custom");
    // No particular device id is expected, just one that is not empty.
    EXPECT_FALSE(body["deviceId"].get<std::string>().empty());
    EXPECT_EQ(TextOf(W, "Screens/Menu/MainWallet/Value"), "250.5");
    EXPECT_EQ(TextOf(W, "Screens/Menu/WinWallet/Value"), "120");
    EXPECT_EQ(TextOf(W, "Screens/Menu/Bonus/Value"), "0");
    EXPECT_EQ(TextOf(W, "Screens/Menu/VirtualCoins/Value"), "000");
    EXPECT_EQ(Active(), WalletScreens::Menu);
    // The text "Verified" in the answer is what turns into the approved flag.
    EXPECT_TRUE(game->GetPlayerPersonalDetails().isKycApproved);
    EXPECT_EQ(PlayerPrefsData::GetPlayerPersonalDetails().record.value_or(PlayerPersonalDetails{}).mainWallet, "250.5")
        << "the record is stored";
}

TEST_F(WalletManagerTest, ABalanceAnswerThatIsNotPlainlyTrueOrLacksAMemberChangesNothing) {
    // The first answer has the number 1 as its status, the second has the text "true" and lacks
    // userName, and the third is a plain refusal. The 900 in the first two must not reach the
    // player's details, which keep 150.
    const char* answers[] = {
        R"({"status":1,"result":{"userId":"17","kycStatus":"Verified","userName":"Asha","mainWallet":"900"}})",
        R"({"status":"true","result":{"userId":"17","kycStatus":"Verified","mainWallet":"900"}})",
        R"({"status":false,"message":"Incorrect email or password"})",
    };
    for (const char* answer : answers) {
        Answer(RequestType::Login, answer);
        std::size_t before = Requests(RequestType::Login);
        Open(W);
        ASSERT_TRUE(RunUntilAnswered(RequestType::Login, before + 1));
        Run(0.1);
        EXPECT_EQ(game->GetPlayerPersonalDetails().mainWallet, "150") << answer;
        EXPECT_EQ(TextOf(W, "Screens/Menu/MainWallet/Value"), "150") << answer;
        // These answers are passed over silently, unlike an empty body, which brings up a message.
        EXPECT_EQ(MessageText(), "") << answer;
        Open(MainMenuScreens::MainMenu);
    }
}

TEST_F(WalletManagerTest, AnEmptyWinWalletBecomesTheEmptyBalanceAndTheNewMainWalletStays) {
    Answer(RequestType::Login,
           R"({"status":true,"result":{"userId":"17","kycStatus":"Pending","userName":"Asha","mainWallet":"400",)"
           R"("winWallet":null,"emailId":"","socialId":"","mobile":"9876543210","referalCode":"",)"
           R"("availableBalance":""}})");
    Open(W);
    ASSERT_TRUE(RunUntilAnswered(RequestType::Login));
    EXPECT_EQ(game->GetPlayerPersonalDetails().mainWallet, "400");
    // A null winWallet does not reject the answer: the new main wallet of 400 is taken, and the
    // win wallet becomes "000" instead of an empty text.
    EXPECT_EQ(game->GetPlayerPersonalDetails().winWallet, "000");
    EXPECT_EQ(game->GetPlayerPersonalDetails().coins, "0");
}

TEST_F(WalletManagerTest, AFailedOrEmptyBalanceAnswerSaysSoAndLeadsBackToTheMainMenu) {
    Answer(RequestType::Login, "");
    Open(W);
    ASSERT_TRUE(RunUntilAnswered(RequestType::Login));
    Run(0.1);
    EXPECT_EQ(MessageText(), "Server response not found");
    PressMessage("Single/Ok");
    // Leaving the wallet can take several frames, so the main menu is awaited before the wallet is
    // checked to be closed.
    ASSERT_TRUE(RunUntil([&] { return Menu().IsScreenActive(MainMenuScreens::MainMenu); }));
    EXPECT_FALSE(Menu().IsScreenActive(W));
}

TEST_F(WalletManagerTest, DepositAmountsBelowTheMinimumAreRefusedAndOpenNothing) {
    // An empty field has a text of its own, while 0 and 49 are told the minimum. The value 49 is
    // the last one refused; the next test shows that 50 is accepted.
    struct Case {
        const char* typed;
        const char* toast;
    } cases[] = {
        {"", "Please enter amount to deposit"},
        {"0", "Minimum amount to deposit is 50"},
        {"49", "Minimum amount to deposit is 50"},
    };
    OpenWallet();
    Press(W, "Screens/Menu/addMoney");
    ASSERT_EQ(Active(), WalletScreens::AddMoney);
    EXPECT_EQ(TextOf(W, "Screens/AddMoney/Desc"), "Minimum amount to deposit is 50");
    for (const Case& c : cases) {
        Type(W, "Screens/AddMoney/Amount", c.typed);
        Press(W, "Screens/AddMoney/submitAddMoney");
        EXPECT_EQ(Toast(), c.toast) << c.typed;
        EXPECT_EQ(Active(), WalletScreens::AddMoney) << c.typed;
        // Without this, the toast of one case could satisfy the check of the next, as two cases
        // expect the same text.
        ClearToast();
    }
    // Half a second of game time lets an opening that is delayed by some frames happen before the
    // check. The file comes into being only when the browser script runs, so its absence means
    // that no page was opened.
    Run(0.5);
    EXPECT_FALSE(std::filesystem::exists(Opened())) << "no payment page opened";
}

TEST_F(WalletManagerTest, ADepositOfTheMinimumOpensThePaymentPageForTheOrderThePlayerAndTheAmount) {
    OpenWallet();
    Press(W, "Screens/Menu/addMoney");
    Type(W, "Screens/AddMoney/Amount", "50");
    Press(W, "Screens/AddMoney/submitAddMoney");
    EXPECT_EQ(Active(), WalletScreens::WebView);
    std::vector<std::string> opened = OpenedAddresses(1);
    ASSERT_EQ(opened.size(), 1u);
    const std::string prefix = GameConstant::PAYTM_PAYMENT_URL;
    // The prefix is asserted first because the substr below throws when the address is shorter
    // than the prefix.
    ASSERT_EQ(opened[0].substr(0, prefix.size()), prefix) << opened[0];
    std::string rest = opened[0].substr(prefix.size());
    // What follows the prefix is an order of 14 characters, then player 17, amount 50 and "false":
    // 14 + 12 = 26 characters. Deposit orders begin with A, withdrawal orders with B.
    EXPECT_EQ(rest.size(), 14 + std::string("/17/50/false").size()) << rest;
    EXPECT_EQ(rest[0], 'A') << rest;
    EXPECT_EQ(rest.substr(14), "/17/50/false") << rest;
    EXPECT_EQ(Toast(), "");
}

TEST_F(WalletManagerTest, ComingBackFromThePaymentPageAsksForTheBalanceAndTellsWhetherMoneyArrived) {
    // The balance before the deposit is 150. At 350 afterwards the event reports the gain, 350 -
    // 150 = 200, and not the 50 that was typed. Without a gain it reports a failure with the typed
    // 50, and a gain of only 0.75 is treated the same way.
    struct Case {
        const char* mainWalletAfter;
        const char* event;
    } cases[] = {
        {"350", "af_MoneyLoadSuccess 200"},
        {"150", "af_MoneyLoadFailed 50"},
        {"150.75", "af_MoneyLoadFailed 50"},
    };
    for (const Case& c : cases) {
        attribution.clear();
        OpenWallet("150", "0");
        Press(W, "Screens/Menu/addMoney");
        Type(W, "Screens/AddMoney/Amount", "50");
        Press(W, "Screens/AddMoney/submitAddMoney");
        // The page object can appear some frames after the button is pressed. Waiting for it makes
        // sure that there is a page to close when back is pressed.
        ASSERT_TRUE(RunUntil([] { return NativeFunctionalityIntegration::SharedInstance()->webViewObject.Get(); }));
        std::size_t before = Requests(RequestType::Login);
        // The new balance has to be in place before back is pressed, because leaving the payment
        // page sends the next login request.
        Answer(RequestType::Login, LoginAnswer(c.mainWalletAfter, "0"));
        Press(W, "Buttons/back");
        EXPECT_EQ(Active(), WalletScreens::Menu);
        EXPECT_EQ(NativeFunctionalityIntegration::SharedInstance()->webViewObject.Get(), nullptr) << "closed";
        ASSERT_TRUE(RunUntilAnswered(RequestType::Login, before + 1));
        Run(0.1);
        EXPECT_EQ(attribution, std::vector<std::string>{c.event}) << c.mainWalletAfter;
        EXPECT_EQ(TextOf(W, "Screens/Menu/MainWallet/Value"), c.mainWalletAfter);
        // The mark is down again once the answer has been handled, so the next ordinary balance
        // request starts without it.
        EXPECT_FALSE(WalletManager::instance->HasLeftPaymentPage());
        Open(MainMenuScreens::MainMenu);
    }
}

TEST_F(WalletManagerTest, TheBackKeyOnThePaymentPageDoesWhatBackDoes) {
    OpenWallet("150", "0");
    Press(W, "Screens/Menu/addMoney");
    Type(W, "Screens/AddMoney/Amount", "75");
    Press(W, "Screens/AddMoney/submitAddMoney");
    Answer(RequestType::Login, LoginAnswer("225", "0"));
    Run(0.6);
    // Called directly, as a key press has no button to go through. The second login is the one
    // sent on leaving the page, and 225 - 150 gives the 75 in the event.
    WalletManager::instance->OnClickOnBackKey();
    ASSERT_TRUE(RunUntilAnswered(RequestType::Login, 2));
    Run(0.1);
    EXPECT_EQ(attribution, std::vector<std::string>{"af_MoneyLoadSuccess 75"});
}

TEST_F(WalletManagerTest, BackOnAFormReturnsToTheBalancesAndBackOnTheBalancesLeavesTheWallet) {
    // Verified, because the withdrawal form opens only with an approved KYC.
    OpenWallet("150", "350", "Verified");
    Press(W, "Screens/Menu/addMoney");
    Press(W, "Buttons/back");
    EXPECT_EQ(Active(), WalletScreens::Menu);
    Press(W, "Screens/Menu/withdrawMoney");
    EXPECT_EQ(Active(), WalletScreens::WithdrawMoney);
    Press(W, "Buttons/back");
    EXPECT_EQ(Active(), WalletScreens::Menu);
    Press(W, "Buttons/back");
    ASSERT_TRUE(RunUntil([&] { return Menu().IsScreenActive(MainMenuScreens::MainMenu); }));
    EXPECT_EQ(Requests(RequestType::Login), 1u) << "only leaving the payment page asks again";
}

TEST_F(WalletManagerTest, WithdrawingWithoutAnApprovedKycOffersTheKycScreen) {
    OpenWallet("150", "350", "Pending");
    Press(W, "Screens/Menu/withdrawMoney");
    // The form stays closed and the balances remain behind the message, whose two buttons are
    // relabelled for this question.
    EXPECT_EQ(Active(), WalletScreens::Menu);
    EXPECT_EQ(MessageText(), "Your KYC is not approved yet, please make sure your KYC details are filled");
    EXPECT_EQ(ButtonLabel("Dual/Yes"), "KYC");
    EXPECT_EQ(ButtonLabel("Dual/No"), "Cancel");
    PressMessage("Dual/Yes");
    EXPECT_TRUE(RunUntil([&] { return Menu().IsScreenActive(MainMenuScreens::KYC); }));
}

TEST_F(WalletManagerTest, TheWithdrawablePartIsTheWholeWinWalletAndTheAdviceFollowsTheMinimum) {
    // Fractions are cut off, not rounded: 250.75 offers 250, and 99.99 offers 99. Rounding would
    // turn 99.99 into 100 and wrongly reach the minimum. Exactly 100 is enough, and then minimum
    // and maximum are the same.
    struct Case {
        const char* winWallet;
        const char* balance;
        const char* desc;
    } cases[] = {
        {"250.75", "Withdrawable Amount : 250", "You can withdraw minimum of 100 and maximum 250"},
        {"100", "Withdrawable Amount : 100", "You can withdraw minimum of 100 and maximum 100"},
        {"99.99", "Withdrawable Amount : 99",
         "Minimum withdrawable amount is 100, you dont have sufficient balance to withdraw"},
        {"0", "Withdrawable Amount : 0",
         "Minimum withdrawable amount is 100, you dont have sufficient balance to withdraw"},
    };
    for (const Case& c : cases) {
        OpenWallet("150", c.winWallet, "Verified");
        Press(W, "Screens/Menu/withdrawMoney");
        EXPECT_EQ(TextOf(W, "Screens/WithdrawMoney/CurrentBalance"), c.balance) << c.winWallet;
        EXPECT_EQ(TextOf(W, "Screens/WithdrawMoney/Desc"), c.desc) << c.winWallet;
        Open(MainMenuScreens::MainMenu);
    }
}

TEST_F(WalletManagerTest, ThePayoutChoiceShowsTheMobileFieldOnlyForPaytmAndKeepsItsText) {
    OpenWallet("150", "350", "Verified");
    Press(W, "Screens/Menu/withdrawMoney");
    auto* bank = Find(W, "Screens/WithdrawMoney/Bank").GetComponent<platform::Toggle>();
    auto* paytm = Find(W, "Screens/WithdrawMoney/Paytm").GetComponent<platform::Toggle>();
    platform::Node& mobile = Find(W, "Screens/WithdrawMoney/Mobile");
    EXPECT_TRUE(bank->IsOn());
    EXPECT_FALSE(paytm->IsOn());
    // The field is hidden by a scale of 0 and not removed, which is why its node can be held here
    // and its text survives the changes of payout below.
    EXPECT_EQ(mobile.Rect().scale.x, 0);
    paytm->Press();
    EXPECT_FALSE(bank->IsOn());
    EXPECT_EQ(mobile.Rect().scale.x, 1);
    Type(W, "Screens/WithdrawMoney/Mobile", "9123456780");
    bank->Press();
    EXPECT_FALSE(paytm->IsOn());
    EXPECT_EQ(mobile.Rect().scale.x, 0);
    bank->Press();  // switching the bank off chooses Paytm
    EXPECT_TRUE(paytm->IsOn());
    EXPECT_EQ(mobile.Rect().scale.x, 1);
    EXPECT_EQ(mobile.GetComponent<platform::InputField>()->GetText(), "9123456780");
}

TEST_F(WalletManagerTest, WithdrawalChecksRefuseWithTheirTextAndSendNothing) {
    // The amount is checked before the mobile number: the first two cases leave the number empty
    // and still get the text about the amount. Only the last case, with an amount of exactly 100,
    // gets as far as the number, which is asked for with Paytm.
    struct Case {
        const char* amount;
        bool paytm;
        const char* mobile;
        const char* toast;
    } cases[] = {
        {"", false, "", "Please enter amount to withdraw"},
        {"99", false, "", "Minimum amount to withdraw is 100"},
        {"0", true, "9123456780", "Minimum amount to withdraw is 100"},
        {"100", true, "", "Please enter valid mobile number"},
    };
    OpenWallet("150", "350", "Verified");
    Press(W, "Screens/Menu/withdrawMoney");
    for (const Case& c : cases) {
        Find(W, "Screens/WithdrawMoney/Paytm").GetComponent<platform::Toggle>()->SetIsOn(c.paytm);
        Type(W, "Screens/WithdrawMoney/Mobile", c.mobile);
        Type(W, "Screens/WithdrawMoney/Amount", c.amount);
        Press(W, "Screens/WithdrawMoney/submitWithdrawMoney");
        EXPECT_EQ(Toast(), c.toast) << c.amount;
        ClearToast();
    }
    // One check after the loop covers all four cases, since the count would keep any request sent
    // along the way.
    EXPECT_EQ(Requests(RequestType::WithdrawBank), 0u);
}

TEST_F(WalletManagerTest, AWithdrawalRequestCarriesTheChoiceAndANewOrderAndItsAnswerIsShown) {
    // A withdrawal succeeds only if status is true and success is 1, as a number or as a text; the
    // last two cases each break one of these. On success the screen shows its own text, so the
    // "sent" of the second case does not appear, while a refusal shows the msg of the server.
    struct Case {
        bool paytm;
        const char* answer;
        const char* paymentType;
        const char* mobile;
        const char* message;
        bool refreshed;
    } cases[] = {
        {false, R"({"status":true,"success":1,"msg":"Withdraw request is sent"})", "bank", "9876543210",
         "Withdraw request is sent, amount will credit to your account within 24 hours", true},
        {true, R"({"status":true,"success":"1","msg":"sent"})", "paytm", "9123456780",
         "Withdraw request is sent, amount will credit to your account within 24 hours", true},
        {false, R"({"status":true,"success":0,"msg":"Insufficient balance"})", "bank", "9876543210",
         "Insufficient balance", false},
        {false, R"({"status":false,"success":1,"msg":"KYC not verified"})", "bank", "9876543210", "KYC not verified",
         false},
    };
    for (const Case& c : cases) {
        OpenWallet("150", "350", "Verified");
        Press(W, "Screens/Menu/withdrawMoney");
        if (c.paytm) Find(W, "Screens/WithdrawMoney/Paytm").GetComponent<platform::Toggle>()->SetIsOn(true);
        // Typed for the bank as well, to show that it is ignored there: a bank request carries the
        // player's own 9876543210, and a Paytm request the typed 9123456780.
        Type(W, "Screens/WithdrawMoney/Mobile", "9123456780");
        Type(W, "Screens/WithdrawMoney/Amount", "100");
        Answer(RequestType::WithdrawBank, c.answer);
        std::size_t withdrawals = Requests(RequestType::WithdrawBank);
        std::size_t logins = Requests(RequestType::Login);
        Press(W, "Screens/WithdrawMoney/submitWithdrawMoney");
        ASSERT_TRUE(RunUntilAnswered(RequestType::WithdrawBank, withdrawals + 1));
        Run(0.2);
        // Only an accepted withdrawal asks for the balance again. After a refusal there is no
        // login to wait for, and the count below confirms that none was sent.
        if (c.refreshed) {
            ASSERT_TRUE(RunUntilAnswered(RequestType::Login, logins + 1));
        }
        Run(0.1);
        platform::Json body = BodyOf(HitsOf(RequestType::WithdrawBank).back());
        std::vector<std::string> keys;
        for (const auto& [key, value] : body.items()) keys.push_back(key);
        // The order of the members is compared too. It is not alphabetical, so this relies on the
        // Json type keeping members in the order of the text.
        EXPECT_EQ(keys,
                  (std::vector<std::string>{"userId", "withdrawAmount", "paymentType", "userMobileNo", "orderId"}));
        EXPECT_EQ(body["userId"], "17");
        EXPECT_EQ(body["withdrawAmount"], "100");
        EXPECT_EQ(body["paymentType"], c.paymentType);
        EXPECT_EQ(body["userMobileNo"], c.mobile);
        EXPECT_EQ(body["orderId"].get<std::string>().size(), 14u);
        EXPECT_EQ(body["orderId"].get<std::string>()[0], 'B');
        EXPECT_EQ(MessageText(), c.message) << c.answer;
        // A refusal leaves the player on the form, while an accepted withdrawal returns to the
        // balances.
        EXPECT_EQ(Active(), c.refreshed ? WalletScreens::Menu : WalletScreens::WithdrawMoney) << c.answer;
        EXPECT_EQ(Requests(RequestType::Login), logins + (c.refreshed ? 1 : 0)) << c.answer;
        PressMessage("Single/Ok");
        Open(MainMenuScreens::MainMenu);
    }
}

}  // namespace
