/*
 * Draws the money screens and their neighbours with awkwardly long or large values, and separately
 * measures how long bank details are set. The pictures go through the backend's own renderer to a
 * PNG that is read back and sampled for colours. The measuring test instead has the stage drawn
 * into a recorder, then asks the SDL renderer how it would lay out the recorded texts. Both rely
 * on the server answer being set before the screen that asks for it opens.
 */
#include "MoneyScreensFixture.h"
#include "platform/ImageCodec.h"
#include "platform/Renderer.h"
#include "platform/SceneRenderer.h"
#include "platform/sdl/SdlRenderer.h"
#include "wallet/RedeemManager.h"
#include "wallet/WalletManager.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// Every page of the money screens drawn with long names, long bank details and large amounts. Each picture
// must show the page (not a blank frame); with QUILLA_SCREENSHOT_DIR set they are kept there for a person to
// look at.
class ScreenPicturesTest : public MoneyScreensFixture {
protected:
    // Draws the stage as it is after a further 0.6 seconds, so a page just opened has time to
    // settle. The name becomes the file name; using one twice would overwrite the earlier picture.
    void Picture(const std::string& name) {
        Run(0.6);
        platform::Renderer* renderer = backend.GetRenderer();
        ASSERT_NE(renderer, nullptr);
        platform::RenderStage(engine->GetStage(), *renderer, scheduler.NowSeconds());
        const char* kept = std::getenv("QUILLA_SCREENSHOT_DIR");
        // Without the variable the pictures land in the fixture's own folder.
        std::filesystem::path file = (kept ? std::filesystem::path(kept) : folder.Path()) / (name + ".png");
        std::string error;
        ASSERT_TRUE(renderer->SavePng(file.string(), error)) << error;
        std::optional<platform::DecodedImage> image = platform::DecodeImageFile(file);
        ASSERT_TRUE(image) << name;
        std::set<std::uint32_t> colours;
        // Looks at every 97th pixel, four bytes each, and stops early at 50 different colours. A
        // picture of 540 by 960 pixels gives at most 5345 samples. The bound of i + 3 keeps the
        // last sample within the buffer, and an empty buffer gives no colours and so fails below.
        for (std::size_t i = 0; i + 3 < image->rgba.size() && colours.size() < 50; i += 4 * 97) {
            colours.insert(static_cast<std::uint32_t>(image->rgba[i]) << 16 | image->rgba[i + 1] << 8 |
                           image->rgba[i + 2]);
        }
        // A frame of one flat colour gives 1; eight is a low bar that a page with text and
        // pictures clears, not a measure of how well it looks.
        EXPECT_GE(colours.size(), 8u) << name << " looks blank";
    }
};

// One long walk through the screens in which the order matters: answers, player details and
// request counts carry over from one page to the next. Apart from the pictures not being blank,
// nothing about the layout is asserted.
TEST_F(ScreenPicturesTest, EveryMoneyPageDrawsWithLongTextsAndLargeAmounts) {
    game->GetPlayerPersonalDetails().coins = "1234567.89";
    // The login answer repeats large balances, because opening the wallet asks for them again and
    // smaller ones would replace the coins set above.
    Answer(RequestType::Login, LoginAnswer("1234567.89", "9876543.21", "Verified", "11111111.10"));
    Open(MainMenuScreens::Wallet);
    ASSERT_TRUE(RunUntilAnswered(RequestType::Login));
    Picture("wallet-balances");
    WalletManager::instance->ShowScreen(WalletScreens::AddMoney);
    Type(MainMenuScreens::Wallet, "Screens/AddMoney/Amount", "49");
    Press(MainMenuScreens::Wallet, "Screens/AddMoney/submitAddMoney");
    Picture("wallet-deposit-below-minimum");
    WalletManager::instance->ShowScreen(WalletScreens::WithdrawMoney);
    Find(MainMenuScreens::Wallet, "Screens/WithdrawMoney/Paytm").GetComponent<platform::Toggle>()->SetIsOn(true);
    Type(MainMenuScreens::Wallet, "Screens/WithdrawMoney/Amount", "2500");
    Type(MainMenuScreens::Wallet, "Screens/WithdrawMoney/Mobile", "9123456780");
    Picture("wallet-withdraw");
    WalletManager::instance->ShowScreen(WalletScreens::WebView);
    Picture("wallet-payment-frame");

    std::string kyc =
        R"({"success":1,"msg":"","data":{"kyc_status":"Verified","adharCard_no":"","panCard_no":"",)"
        R"("adharFron_img":"","adharBack_img":"","pan_img":"",)"
        R"("bank_name":"The Very Long Named Cooperative Urban Development Bank of Maharashtra","accno":"123456789012345678",)"
        R"("ifsc":"MAHB0001234","bank_city":"Pune","acc_holderName":"Venkata Subramanya Lakshminarasimha Raghunathan",)"
        R"("is_mobileVerified":"Yes","is_aadharVerified":"Verified","is_panVerified":"Not Submitted",)"
        R"("is_bankVerified":"Verified","aadharRejectionReason":"","panRejectionReason":"","bankRejectionReason":""}})";
    Answer(RequestType::GetKycDetails, kyc);
    Open(MainMenuScreens::RedeemAmount);
    ASSERT_TRUE(RunUntilAnswered(RequestType::GetKycDetails));
    Picture("withdrawal-choice");
    RedeemManager::instanse->showScreen(RedeemScreens::PaytmScreen);
    Picture("withdrawal-paytm");
    RedeemManager::instanse->showScreen(RedeemScreens::BanktransferScreen);
    Type(MainMenuScreens::RedeemAmount, "Pages/BanktransferScreen/Amount", "99.5");
    Press(MainMenuScreens::RedeemAmount, "Pages/BanktransferScreen/BankWithdraw");
    Picture("withdrawal-bank-below-minimum");
    // The message would cover the page, so it is taken away and the same page is drawn once more
    // without it.
    Menu().DestroyScreen(MainMenuScreens::Message);
    Picture("withdrawal-bank");

    std::string rows = R"({"success":1,"result":[)";
    for (int i = 0; i < 10; ++i) {
        // Ten rows with mixed signs and states. Row 0 is dated 2024-11-01 18:00:00 with 100000.50
        // and "Pending"; row 9 has 9 % 9 + 1 = 1, so the same day at 18:09:00, with -109999.50 and
        // again "Pending". The remainder keeps the day at one digit, which the "0" before it
        // needs, and for the same reason the minute allows no more than ten rows.
        rows += std::string(i ? "," : "") + R"({"transactionDate":"2024-11-0)" + std::to_string(i % 9 + 1) +
                R"( 18:0)" + std::to_string(i) + R"(:00","transactionAmount":")" + (i % 2 ? "-" : "") +
                std::to_string(100000 + i * 1111) + R"(.50","transactionStatus":")" + (i % 3 ? "Yes" : "Pending") +
                R"(","transactionId":"A17ORDER)" + std::to_string(1000000 + i) + "\"}";
    }
    Answer(RequestType::GetRechargeHistoryData, rows + "]}");
    RedeemManager::instanse->showScreen(RedeemScreens::WithdrawalHistoryScreen);
    ASSERT_TRUE(RunUntilAnswered(RequestType::GetRechargeHistoryData));
    Picture("withdrawal-history");
    Open(MainMenuScreens::TransactionHistory);
    // Waits for the second request of this type, since the withdrawal history page has already
    // made the first.
    ASSERT_TRUE(RunUntilAnswered(RequestType::GetRechargeHistoryData, 2));
    Picture("transaction-history");

    std::string players = R"({"status":true,"message":"Success","result":[)";
    for (int i = 0; i < 12; ++i) {
        // Only player 1 has a long name, so it can be compared with short ones around it. The
        // balances fall by 654321 a row, from 9999999 down to 2802468 for player 11, which keeps
        // the list in descending order with seven digits throughout.
        players += std::string(i ? "," : "") + R"({"userId":")" + std::to_string(i) + R"(","userName":")" +
                   (i == 1 ? "Venkata Subramanya Lakshminarasimha" : "Player " + std::to_string(i)) +
                   R"(","availableBalance":")" + std::to_string(9999999 - i * 654321) + "\"}";
    }
    Answer(RequestType::Leaderboard, players + "]}");
    Open(MainMenuScreens::LeaderBoard);
    ASSERT_TRUE(RunUntilAnswered(RequestType::Leaderboard));
    Picture("leaderboard");

    // Set before the support screen opens, so that the numbers are there when it is first shown.
    game->whatsMobile1 = "9000000001";
    game->whatsMobile2 = "9000000002";
    Open(MainMenuScreens::Support);
    Picture("support");
    Open(MainMenuScreens::Settings);
    Press(MainMenuScreens::Settings, "Card/Switches/sfx");
    Picture("settings");
}

// Keeps the texts of a frame as the scene hands them to the renderer.
struct TextRecorder final : platform::Renderer {
    std::vector<platform::TextDraw> texts;
    // Dropping the earlier texts here means the list holds one frame at most, however often the
    // stage is drawn.
    void BeginFrame() override { texts.clear(); }
    void SetClip(const std::optional<platform::ClipRect>&) override {}
    void DrawPicture(const platform::PictureDraw&) override {}
    void DrawText(const platform::TextDraw& draw) override { texts.push_back(draw); }
    void EndFrame() override {}
    // Nothing is drawn, so there is no picture to save and the call reports failure.
    bool SavePng(const std::filesystem::path&, std::string&) override { return false; }
};

// The longest bank details a KYC takes stay readable on the bank page: each is set on at most two lines at
// a size a player can read on the phone's screen (a long bank name had shrunk to 8 pixels).
TEST_F(ScreenPicturesTest, LongBankDetailsAreSetOnTwoLinesAtAReadableSize) {
    // Kept as constants because the same strings are sent in the answer and searched for among the
    // drawn texts.
    const std::string holder = "Venkata Subramanya Lakshminarasimha Raghunathan";
    const std::string bank = "The Very Long Named Cooperative Urban Development Bank of Maharashtra";
    platform::Json data = {{"kyc_status", "Verified"},
                           {"adharCard_no", ""},
                           {"panCard_no", ""},
                           {"adharFron_img", ""},
                           {"adharBack_img", ""},
                           {"pan_img", ""},
                           {"bank_name", bank},
                           {"accno", "123456789012345678901234567890"},
                           {"ifsc", "MAHB0001234"},
                           {"bank_city", "Pune"},
                           {"acc_holderName", holder},
                           {"is_mobileVerified", "Yes"},
                           {"is_aadharVerified", "Verified"},
                           {"is_panVerified", ""},
                           {"is_bankVerified", "Verified"},
                           {"aadharRejectionReason", ""},
                           {"panRejectionReason", ""},
                           {"bankRejectionReason", ""}};
    Answer(RequestType::GetKycDetails, platform::WriteJson({{"success", 1}, {"msg", ""}, {"data", data}}));
    Open(MainMenuScreens::RedeemAmount);
    ASSERT_TRUE(RunUntilAnswered(RequestType::GetKycDetails));
    RedeemManager::instanse->showScreen(RedeemScreens::BanktransferScreen);
    Run(0.6);

    TextRecorder recorder;
    platform::RenderStage(engine->GetStage(), recorder, scheduler.NowSeconds());
    // LayOut belongs to the SDL renderer and not to the general interface, hence the cast; with
    // another kind of renderer the test stops here.
    auto* renderer = dynamic_cast<platform::SdlRenderer*>(backend.GetRenderer());
    ASSERT_NE(renderer, nullptr);
    for (const std::string& detail : {holder, bank, std::string("123456789012345678901234567890")}) {
        // Looks for the whole text in a single draw. A detail that was shortened, or split over
        // several draws by the scene, would not be found and would fail here before its size is
        // looked at.
        auto drawn = std::find_if(recorder.texts.begin(), recorder.texts.end(),
                                  [&](const platform::TextDraw& draw) { return draw.text == detail; });
        ASSERT_NE(drawn, recorder.texts.end()) << detail;
        // Uses the recorded draw itself, so the box and style the page asked for decide the size
        // and the line breaks.
        platform::SdlRenderer::TextLayout layout = renderer->LayOut(*drawn);
        // Size and line count are tested together, since either alone could be met at the cost of
        // the other: small type fits on few lines, and large type fits if it may wrap freely.
        EXPECT_GE(layout.pixelSize, 14) << detail;
        EXPECT_LE(layout.lines.size(), 2u) << detail;
    }
}

}  // namespace
