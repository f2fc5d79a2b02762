/*
 * Takes one deposit from the wallet screen to the payment page and back, and checks that the
 * balance rises exactly once. SetUp points the game at the back end and registers and logs in a
 * player through the web API, since the wallet needs an account. The test then presses the
 * screen's buttons, picks up the address the game opened, reads the order and signature from that
 * page and posts the confirmation itself in place of a browser. Altered, repeated and wrongly
 * signed confirmations go in before the wallet is asked for its balance again.
 */
#include "BackEnd.h"
#include "MoneyScreensFixture.h"
#include "services/LoginExchange.h"

#include <unistd.h>

#include <cstdio>
#include <regex>

namespace {

constexpr MainMenuScreens W = MainMenuScreens::Wallet;

// The wallet screen of the game against the real back end: a newly registered player deposits through the
// sandbox payment page that the game opens, and comes back to his balance.
class DepositJourneyTest : public MoneyScreensFixture {
protected:
    // The addresses are set after the base class has run its own SetUp and before
    // RegisterThroughTheGame sends the first request. The Paytm address is built from the payment
    // base address, so that one must be assigned first.
    void SetUp() override {
        MoneyScreensFixture::SetUp();
        ASSERT_TRUE(backEnd.Started()) << backEnd.Log();
        GameConstant::GAME_PORTAL_URL = backEnd.HttpAddress();
        GameConstant::BASE_URL = backEnd.HttpAddress() + "/api";
        GameConstant::PAYMENT_BASE_URL = backEnd.HttpAddress() + "/quilla/PhpApi/index.php";
        GameConstant::PAYTM_PAYMENT_URL = GameConstant::PAYMENT_BASE_URL + "/Paytm/pay_by_paytm/";
        RegisterThroughTheGame();
    }

    platform::Json Send(RequestType type, const platform::Json& body) {
        std::optional<std::string> answer;
        web->SendRequest(type, platform::WriteJson(body), true, true,
                         [&](RequestType, const std::string& response, bool, const std::string& error) {
                             // An error also counts as an answer, stored as empty text, so that
                             // the wait ends at once instead of running to its limit.
                             answer = error.empty() ? response : "";
                         });
        EXPECT_TRUE(RunUntil([&] { return answer.has_value(); })) << RequestTypeName(type);
        return platform::ParseJson(answer.value_or("")).value;
    }

    void RegisterThroughTheGame() {
        // The same device identifier goes into the registration and the login, and it is the one
        // the web client itself reports.
        const std::string device = web->GetDevice().uniqueIdentifier;
        platform::Json registered = Send(RequestType::Registration, {{"userName", "Asha"},
                                                                     {"email", "asha@example.com"},
                                                                     {"mobile", mobile},
                                                                     {"referalCode", ""},
                                                                     {"country_name", "India"},
                                                                     {"password", password},
                                                                     {"socialId", ""},
                                                                     {"registrationType", "custom"},
                                                                     {"deviceId", device},
                                                                     {"deviceName", "desk"},
                                                                     {"deviceOs", "Linux"},
                                                                     {"deviceRam", "8192"},
                                                                     {"deviceModel", "desk"},
                                                                     {"deviceProcessor", "x86_64"}});
        ASSERT_EQ(registered.value("success", 0), 1) << registered;
        std::string code = backEnd.OtpSentTo(mobile);
        platform::Json verified = Send(RequestType::OtpVerification, {{"mobile", mobile}, {"otp", code}});
        ASSERT_EQ(verified.value("success", 0), 1) << verified;
        platform::Json login =
            Send(RequestType::Login, LoginExchange::Body(mobile, password, LoginType::custom, device));
        PlayerPersonalDetails& player = game->GetPlayerPersonalDetails();
        // The details are cleared through the reference before the login is applied, so nothing
        // from an earlier player stays. The password has to be set after this line, or the reset
        // would wipe it.
        player = PlayerPersonalDetails{};
        player.password = password;
        ASSERT_EQ(LoginExchange::ApplyResult(login, player), LoginExchange::Applied::Completely) << login;
        game->SetPlayerPersonalDetails(player);
    }

    // The payment page the game asked the browser to open: its address and its hidden form fields.
    struct PaymentPage {
        std::string path;
        std::string orderId;
        std::string signature;
    };
    // Returns whatever could be read. A field stays empty when its step failed, and the test
    // asserts on the order and signature before using them.
    PaymentPage OpenedPaymentPage() {
        std::vector<std::string> opened = OpenedAddresses(1);
        EXPECT_EQ(opened.size(), 1u);
        if (opened.empty()) return {};
        // The HTTP client below is already bound to the host, so only the part after the back
        // end's address is kept as the path.
        PaymentPage page{opened[0].substr(backEnd.HttpAddress().size()), "", ""};
        httplib::Client client(backEnd.HttpAddress());
        httplib::Result shown = client.Get(page.path);
        EXPECT_TRUE(shown && shown->status == 200) << page.path;
        if (!shown) return page;
        std::smatch match;
        // The pattern needs the value directly after the name and at least one character in it, so
        // an empty value leaves the field empty.
        if (std::regex_search(shown->body, match, std::regex(R"re(name="orderId" value="([^"]+)")re")))
            page.orderId = match[1];
        if (std::regex_search(shown->body, match, std::regex(R"re(name="signature" value="([^"]+)")re")))
            page.signature = match[1];
        return page;
    }
    // The page as Debian's Chromium, run headless with a fresh profile, builds it; nothing when it is absent.
    static std::optional<std::string> DomInChromium(const std::string& address, const std::filesystem::path& profile) {
        // Nothing means there is no browser and the check is skipped. An empty string, given when
        // the command cannot be started, makes the check fail instead.
        if (!std::filesystem::exists("/usr/bin/chromium")) return std::nullopt;
        // Chromium refuses to start as root with its sandbox on, hence the switch for user 0. The
        // single quotes keep the shell from interpreting characters such as & in the address, and
        // the error stream is dropped so that only the DOM is read.
        std::string command =
            "/usr/bin/chromium --headless --disable-gpu --no-first-run "
            "--disable-background-networking --disable-component-update --disable-sync " +
            std::string(geteuid() == 0 ? "--no-sandbox " : "") + "--user-data-dir='" + profile.string() +
            "' --dump-dom '" + address + "' 2>/dev/null";
        FILE* output = popen(command.c_str(), "r");
        if (!output) return std::string();
        std::string dom;
        char chunk[4096];
        for (std::size_t read; (read = std::fread(chunk, 1, sizeof chunk, output)) > 0;) dom.append(chunk, read);
        pclose(output);
        return dom;
    }
    // Posts the form as it is, so the caller must have encoded it. Returns the HTTP status, or 0
    // when no answer came, which matches no expected status.
    int Confirm(const std::string& form) {
        httplib::Client client(backEnd.HttpAddress());
        httplib::Result answer =
            client.Post("/quilla/PhpApi/index.php/Paytm/confirm", form, "application/x-www-form-urlencoded");
        return answer ? answer->status : 0;
    }

    // Back from the payment page: the balance the wallet shows once it has asked again.
    // (The loading screen opens as the request goes and closes with its answer.)
    std::string BalanceAfterComingBack() {
        Press(W, "Buttons/back");
        EXPECT_TRUE(RunUntil([&] { return !Menu().IsScreenActive(MainMenuScreens::LoadingScreen); }));
        // A few more frames after the loading screen has closed, before the text is read.
        Run(0.2);
        return TextOf(W, "Screens/Menu/MainWallet/Value");
    }

    BackEnd backEnd;
    std::string mobile = "9876500042";
    std::string password = "Secret#2026";
};

TEST_F(DepositJourneyTest, ADepositThroughThePaymentPageCountsOnceAndAForgedFormChangesNothing) {
    Open(W);
    ASSERT_TRUE(RunUntil([&] { return !Menu().IsScreenActive(MainMenuScreens::LoadingScreen); }));
    Run(0.2);
    EXPECT_EQ(TextOf(W, "Screens/Menu/MainWallet/Value"), "0");

    Press(W, "Screens/Menu/addMoney");
    // One below the minimum: 49 is refused with a toast, and the half second that follows gives a
    // wrongly opened page time to show up. The 50 typed later is the smallest amount accepted.
    Type(W, "Screens/AddMoney/Amount", "49");
    Press(W, "Screens/AddMoney/submitAddMoney");
    EXPECT_EQ(Toast(), "Minimum amount to deposit is 50");
    Run(0.5);
    EXPECT_FALSE(std::filesystem::exists(Opened())) << "nothing opened below the minimum";

    Type(W, "Screens/AddMoney/Amount", "50");
    Press(W, "Screens/AddMoney/submitAddMoney");
    PaymentPage page = OpenedPaymentPage();
    ASSERT_FALSE(page.orderId.empty());
    ASSERT_FALSE(page.signature.empty());
    if (std::optional<std::string> dom = DomInChromium(backEnd.HttpAddress() + page.path, folder.Path() / "chromium")) {
        EXPECT_NE(dom->find(page.orderId), std::string::npos) << *dom;
        EXPECT_NE(dom->find(R"(value="pay")"), std::string::npos) << *dom;
    } else {
        std::printf("chromium is not installed: the payment page was not opened in a browser\n");
    }
    const std::string form = "orderId=" + page.orderId + "&signature=" + page.signature;
    // This first confirmation makes the deposit. The amount added to the form must have no effect,
    // as the order already fixes it at 50.
    EXPECT_EQ(Confirm(form + "&action=pay&amount=5000"), 200) << "a forged amount rides along";
    // A repeat is answered with 200 as well, but must not add money again.
    EXPECT_EQ(Confirm(form + "&action=pay"), 200) << "the confirmation sent twice";
    EXPECT_EQ(Confirm("orderId=" + page.orderId + "&signature=" + std::string(64, '0') + "&action=pay"), 403);

    // Tells the outcomes apart: 50 means one deposit of the ordered amount, while counting the
    // repeat would give 100 and accepting the added amount would give far more.
    EXPECT_EQ(BalanceAfterComingBack(), "50");
    EXPECT_EQ(game->GetPlayerPersonalDetails().mainWallet, "50");
    // Comparing the whole list also proves that the deposit was reported once and that no other
    // event was recorded.
    EXPECT_EQ(attribution, std::vector<std::string>{"af_MoneyLoadSuccess 50"});
}

}  // namespace
