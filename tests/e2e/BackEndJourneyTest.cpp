/*
 * Runs a player's registration, login and session checks through the game's client classes on a
 * scheduler that the test itself pumps. SetUp points the shared static addresses in GameConstant
 * at the started back end, and TearDown puts them back for later tests. Requests are asynchronous:
 * Send and OtpSentTo hand over a callback, then RunUntil runs frames until it has fired.
 * ConfirmAndLogIn relies on a preceding Register, whose token is kept so that a test can show it
 * does not open the game server. The last test needs no player and checks only the money audit
 * command.
 */
#include "BackEnd.h"
#include "FrameLoop.h"
#include "TemporaryFolder.h"
#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "core/PlayerPrefsData.h"
#include "platform/Engine.h"
#include "platform/HttpClient.h"
#include "platform/SocketIoClient.h"
#include "services/LoginExchange.h"
#include "services/ServiceSettings.h"
#include "services/WebServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

using platform::Json;

// The game's own clients (web services, the HTTP client, the Socket.IO client) on a real-time engine,
// against the real back end: a new player registers, confirms his number, logs in, and the session that
// login gives him is what opens his requests and the game server.
class BackEndJourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(backEnd.Started()) << backEnd.Log();
        // These four are statics that outlive the fixture. TearDown restores them by index, so the
        // order here must match the order there.
        saved = {GameConstant::GAME_PORTAL_URL, GameConstant::BASE_URL, GameConstant::PAYMENT_BASE_URL,
                 GameConstant::SOCKET_BASE_URL};
        // The lookup passed as second argument answers nothing for any name, so it cannot add
        // values to the two entries given here. An empty returned text means success.
        ASSERT_EQ(GameConstant::Configure(
                      {"GAME_PORTAL_URL=" + backEnd.HttpAddress(), "SOCKET_BASE_URL=" + backEnd.GameAddress()},
                      [](std::string_view) { return std::nullopt; }),
                  "");
        ASSERT_EQ(PlayerPrefsData::Open(folder.Path()), "");
        game = std::make_unique<GlobalGameManager>(engine);
        ServiceSettings settings;
        // Half of the 20 seconds that RunUntil waits, so a request that times out can still report
        // its own error instead of ending as a missing answer.
        settings.apiTimeOutSeconds = 10;
        web = std::make_unique<WebServices>(engine, settings, WebServices::DefaultReachability(), folder.Path());
    }
    void TearDown() override {
        // The clients go before the preferences are closed, the reverse of the order in which
        // SetUp made them.
        web.reset();
        game.reset();
        PlayerPrefsData::Close();
        GameConstant::GAME_PORTAL_URL = saved[0];
        GameConstant::BASE_URL = saved[1];
        GameConstant::PAYMENT_BASE_URL = saved[2];
        GameConstant::SOCKET_BASE_URL = saved[3];
    }

    // Callbacks arrive only while frames run, so every wait for an answer has to go through here.
    // False means 20 seconds passed without the condition coming true.
    bool RunUntil(const std::function<bool()>& done) {
        return testsupport::RunFramesUntil(scheduler, done, std::chrono::seconds(20));
    }

    // Sends one request the way every screen does and returns the parsed answer (null on a failure).
    Json Send(RequestType type, const Json& body) {
        std::optional<std::string> answer, error;
        web->SendRequest(type, platform::WriteJson(body), true, true,
                         [&](RequestType, const std::string& response, bool, const std::string& failure) {
                             answer = response;
                             error = failure;
                         });
        // Expectations are used instead of assertions because a fatal GoogleTest assertion cannot
        // stand in a method that returns a value. The code below therefore has to cope with a
        // missing answer.
        EXPECT_TRUE(RunUntil([&] { return answer.has_value(); })) << RequestTypeName(type);
        // The fallback text keeps a callback that never came apart from a request that succeeded,
        // whose error is empty.
        EXPECT_EQ(error.value_or("no answer"), "") << RequestTypeName(type);
        return platform::ParseJson(answer.value_or("")).value;
    }

    // The development page that shows the OTP the server sent to a number.
    std::string OtpSentTo(const std::string& mobile) {
        platform::HttpClient http(scheduler, 1 << 20);
        platform::HttpRequest request;
        request.url = backEnd.HttpAddress() + "/dev/otp?mobile=" + mobile;
        std::optional<platform::HttpResponse> response;
        http.Send(request, [&](platform::HttpResponse answer) { response = std::move(answer); });
        EXPECT_TRUE(RunUntil([&] { return response.has_value(); }));
        if (!response) return {};
        // A result without an OTP gives an empty string, which ConfirmAndLogIn then rejects by its
        // length of 6.
        return platform::ParseJson(response->body).value["result"].value("otp", "");
    }

    Json RegistrationBody() {
        return Json{{"userName", "Asha"},    {"email", "asha@example.com"},  {"mobile", mobile},
                    {"referalCode", ""},     {"country_name", "India"},      {"password", password},
                    {"socialId", ""},        {"registrationType", "custom"}, {"deviceId", "e2e-device"},
                    {"deviceName", "desk"},  {"deviceOs", "Linux"},          {"deviceRam", "8192"},
                    {"deviceModel", "desk"}, {"deviceProcessor", "x86_64"}};
    }

    void Register() {
        Json registered = Send(RequestType::Registration, RegistrationBody());
        ASSERT_EQ(registered.value("message", ""), "OTP is sent on your mobile number, Please verify OTP")
            << registered;
        registrationToken = registered["result"].value("token", "");
    }

    void RegisterAndLogIn() {
        Register();
        ConfirmAndLogIn();
    }

    // Needs an earlier Register for the same number. The steps build on each other: the OTP
    // confirms the account, the confirmed account can log in, and the login's answer is written
    // into the game's player details.
    void ConfirmAndLogIn() {
        std::string otp = OtpSentTo(mobile);
        ASSERT_EQ(otp.size(), 6u);
        Json verified = Send(RequestType::OtpVerification, Json{{"mobile", mobile}, {"otp", otp}});
        // Searched for as a part of the message, so that text around this sentence does not fail
        // the check.
        ASSERT_NE(verified.value("message", "").find("Otp Verified successfully, Registration Successful."),
                  std::string::npos)
            << verified;
        Json login = Send(RequestType::Login, LoginExchange::Body(mobile, password, LoginType::custom, "e2e-device"));
        ASSERT_TRUE(LoginExchange::IsSuccess(login)) << login;
        PlayerPersonalDetails& details = game->GetPlayerPersonalDetails();
        ASSERT_EQ(LoginExchange::ApplyResult(login, details), LoginExchange::Applied::Completely);
        game->SetPlayerPersonalDetails(details);
    }

    // Whether the game server lets a connection with this token join (its connect is answered, not refused).
    bool GameServerAdmits(const std::string& token) {
        platform::SocketIoOptions options;
        options.address = GameConstant::SOCKET_BASE_URL;
        // An empty token sends no auth object at all, so a connection without credentials is a
        // different case from one with a wrong token.
        if (!token.empty()) options.auth = Json{{"token", token}};
        platform::SocketIoClient client(scheduler, options);
        bool connected = false;
        std::optional<std::string> refused;
        client.OnConnect([&] { connected = true; });
        client.OnError([&](const std::string& reason) { refused = reason; });
        EXPECT_EQ(client.Open(), "");
        // Either outcome ends the wait. If neither comes, this expectation fails and the method
        // returns false, just as for a refusal.
        EXPECT_TRUE(RunUntil([&] { return connected || refused.has_value(); })) << token;
        client.Close();
        return connected;
    }

    platform::TemporaryFolder folder{"e2e"};
    BackEnd backEnd;
    platform::RealClock clock;
    // Members are built from top to bottom and destroyed in reverse. The engine holds on to the
    // parts declared above it, and the game and web clients declared below it are gone before it.
    platform::Scheduler scheduler{clock};
    platform::Random random{1};
    platform::RecordedAudio audio;
    platform::Engine engine{scheduler, random, platform::Assets(), audio};
    std::unique_ptr<GlobalGameManager> game;
    std::unique_ptr<WebServices> web;
    std::vector<std::string> saved;
    std::string mobile = "9876500011";
    std::string password = "Secret#2026";
    std::string registrationToken;
};

TEST_F(BackEndJourneyTest, ANewPlayerRegistersConfirmsHisNumberLogsInAndHisSessionOpensHisRequests) {
    RegisterAndLogIn();
    EXPECT_TRUE(web->HasSession());
    EXPECT_FALSE(web->SessionTokenOfLiveAccount().empty());
    const std::string userId = game->GetPlayerPersonalDetails().userId;
    EXPECT_FALSE(userId.empty());

    // An authorised request on his own account is answered; the session survives a restart of the client.
    Json progress = Send(RequestType::GetplayerProgressData, Json{{"userId", userId}});
    // The flag is taken in whatever JSON type it has and turned into text, so the number 1 and the
    // string "1" both pass, while a missing flag fails.
    EXPECT_NE(platform::JsonText(progress.value("success", Json())).value_or("").find('1'), std::string::npos)
        << progress;
    // The new object gets no token from the old one. It can only find the session in what was
    // stored, as the folder and the open preferences stay the same.
    web = std::make_unique<WebServices>(engine, ServiceSettings{}, WebServices::DefaultReachability(), folder.Path());
    EXPECT_EQ(web->SessionTokenOfLiveAccount().empty(), false);

    // After a log-out nothing of the session is left to send.
    game->LogOut();
    EXPECT_FALSE(web->HasSession());
}

TEST_F(BackEndJourneyTest, TheGameServerLetsInOnlyAPlayerWithASession) {
    // The registration's token is no session: until the OTP it opens nothing, and afterwards it is gone.
    Register();
    // An empty token would make the next check connect without credentials and be refused for
    // another reason, so the test stops here.
    ASSERT_FALSE(registrationToken.empty());
    EXPECT_FALSE(GameServerAdmits(registrationToken));
    ConfirmAndLogIn();
    struct Case {
        std::string token;
        bool admitted;
    } cases[] = {
        {web->SessionTokenOfLiveAccount(), true}, {"", false}, {"not-a-token", false}, {registrationToken, false}};
    // The live session's token is the one case that must be admitted. The registration token is
    // tried again here because confirming the number must not turn it into a session.
    for (const Case& c : cases) EXPECT_EQ(GameServerAdmits(c.token), c.admitted) << c.token;
}

TEST_F(BackEndJourneyTest, TheMoneyAuditReadsTheRunningBackEndsDatabase) {
    const BackEnd::AdminResult audit = backEnd.AuditMoney();
    EXPECT_EQ(audit.exitCode, 0) << audit.output;
    // The path in the report shows that the audit read this back end's database and not another
    // one.
    EXPECT_NE(audit.output.find("money audit of " + backEnd.DatabasePath()), std::string::npos) << audit.output;
    EXPECT_NE(audit.output.find("the books hold"), std::string::npos) << audit.output;
}

}  // namespace
