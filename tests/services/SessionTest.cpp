/*
 * Follows a session token through real HTTP exchanges: a login answer hands it to the web client,
 * later requests of the same account carry it as a bearer header, and a file keeps it for the next
 * client. A loopback server records the requests and the tests read its hits in order, so the
 * expected counts and indexes depend on every request sent before. The logout and the progress
 * uploads give the test no outcome, so it runs frames until the server has counted them.
 */
#include "ServicesFixture.h"
#include "platform/Log.h"
#include "services/LoginExchange.h"

#include <mutex>

namespace {

// The web client beside a game manager with its stored records, as in the running game.
class SessionTest : public ServicesFixture {
protected:
    void SetUp() override {
        // The base class must save the addresses before PointAt below changes them.
        ServicesFixture::SetUp();
        OpenGame();
        server =
            std::make_unique<LoopbackServer>([](const httplib::Request& request, httplib::Response& response, int) {
                if (request.path == "/api/login") {
                    return response.set_content(
                        R"({"status":true,"success":1,"result":{"userId":"u1","token":"secret-token-123"}})",
                        "application/json");
                }
                response.set_content(R"({"status":true})", "application/json");
            });
        PointAt(server->Address());
    }
    void TearDown() override {
        // The base class destroys the web client first, while the server it may still be talking
        // to is alive.
        ServicesFixture::TearDown();
        server.reset();
    }

    // Waits for the outcome, so an answered request is already among the server's hits when
    // LastAuthorization reads the last one.
    void Send(RequestType type, const std::string& body) { SendAndWait(type, body); }
    std::string LastAuthorization() const { return server->Hits().back().authorization; }

    std::unique_ptr<LoopbackServer> server;
};

TEST_F(SessionTest, TokenOfALoginRidesOnLaterRequestsOfItsAccountOnlyAndIsNeverLogged) {
    std::mutex linesMutex;
    std::vector<std::string> lines;
    // Declared after the lines and their mutex, so it is destroyed before them and cannot write to
    // a dead vector.
    platform::ScopedLogSink sink([&](platform::LogLevel, std::string_view line) {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(line);
    });
    manager->GetPlayerPersonalDetails().userId = "u1";
    manager->GetPlayerPersonalDetails().mobileNo = "9876543210";
    manager->GetPlayerPersonalDetails().password = "hunter22";
    StartWeb();
    Send(RequestType::Login, platform::WriteJson(LoginExchange::Body(manager->GetPlayerPersonalDetails(),
                                                                     web->GetDevice().uniqueIdentifier)));
    // The login itself goes out without a token, as none exists yet.
    EXPECT_EQ(LastAuthorization(), "");
    EXPECT_TRUE(web->HasSession());
    Send(RequestType::GetRoomDetails, "{}");
    EXPECT_EQ(LastAuthorization(), "Bearer secret-token-123");

    std::filesystem::path file = folder.Path() / WebServices::SessionFileName;
    ASSERT_TRUE(std::filesystem::exists(file));
    // Read and write for the owner and nothing for group or others, mode 0600, because this file
    // holds the token.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A new client on the same folder has nothing in memory from the old one, so the token has to
    // come from the file.
    StartWeb();
    Send(RequestType::getSupportMobile, "{}");
    EXPECT_EQ(LastAuthorization(), "Bearer secret-token-123") << "the session survives a restart";

    // Only the id in the game's record changes and no call tells the web client, so the account
    // has to be looked at when a request goes out.
    manager->GetPlayerPersonalDetails().userId = "u2";
    Send(RequestType::getSupportMobile, "{}");
    EXPECT_EQ(LastAuthorization(), "") << "another account never speaks with u1's token";

    std::lock_guard lock(linesMutex);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("secret-token-123"), std::string::npos) << line;
        EXPECT_EQ(line.find("hunter22"), std::string::npos) << line;
    }
}

TEST_F(SessionTest, ForgettingTheSessionRevokesItAtTheBackEndAndSendsItNoMore) {
    manager->GetPlayerPersonalDetails().userId = "u1";
    StartWeb();
    Send(RequestType::Login, "{}");
    web->ForgetSession();
    // ForgetSession gives no outcome to wait for. The login was the first hit, so the logout is
    // the second, and it must still carry the token being dropped.
    ASSERT_TRUE(RunUntil([&] { return server->HitCount() == 2; }));
    LoopbackServer::Hit logout = server->Hits().back();
    EXPECT_EQ(logout.method, "POST");
    EXPECT_EQ(logout.path, "/api/logout");
    EXPECT_EQ(logout.authorization, "Bearer secret-token-123");
    EXPECT_FALSE(web->HasSession());
    Send(RequestType::GetRoomDetails, "{}");
    EXPECT_EQ(LastAuthorization(), "");
    StartWeb();
    EXPECT_FALSE(web->HasSession()) << "forgotten on disk too";
}

// The upload needs an account: it goes out once the account has logged in and has its session.
TEST_F(SessionTest, ProgressSetWithUploadIsPostedThroughTheInstalledHook) {
    StartWeb();
    ASSERT_TRUE(manager->hooks.uploadProgress);
    manager->GetPlayerPersonalDetails().userId = "u1";
    Send(RequestType::Login, "{}");
    // The counter is changed in place through the returned reference, and the upload then has to
    // carry the record as it stands.
    manager->GetPlayerProgressData().Counter(GameMode::ONLINE, MatchCounters::ClassicWin) = 3;
    manager->SetPlayerProgressData(nullptr, true);
    ASSERT_TRUE(RunUntil([&] { return server->HitCount() == 2; }));
    LoopbackServer::Hit hit = server->Hits()[1];
    EXPECT_EQ(hit.path, "/api/updateplayerProgress");
    platform::JsonResult body = platform::ParseJson(hit.body);
    ASSERT_TRUE(body.ok());
    EXPECT_EQ(platform::MemberText(body.value, "userId"), "u1");
    EXPECT_EQ(hit.authorization, "Bearer secret-token-123");
    // The record is JSON text inside JSON, so it is parsed a second time.
    platform::JsonResult progress =
        platform::ParseJson(platform::MemberText(body.value, "playerProgress").value_or(""));
    ASSERT_TRUE(progress.ok()) << "the progress travels as the JSON text of the record";
    EXPECT_EQ(progress.value, manager->GetPlayerProgressData().ToJson());
    web.reset();
    EXPECT_FALSE(manager->hooks.uploadProgress) << "the hook goes with the web client";
}

// A guest, and an account whose number is not yet confirmed (its sign-up token opens only the OTP
// requests), have no session: their progress is stored on the device and nothing is sent, so nothing is
// refused. The first upload after the login carries what was stored meanwhile.
TEST_F(SessionTest, ProgressOfAPlayerWithoutSessionStaysOnTheDeviceUntilTheFirstLogin) {
    // This server hands out a different token for sign-up and for login, so a header shows which
    // one was used. It has an address of its own, hence the second PointAt before the client
    // starts.
    server = std::make_unique<LoopbackServer>([](const httplib::Request& request, httplib::Response& response, int) {
        if (request.path == "/api/signUp") {
            return response.set_content(
                R"({"success":1,"message":"OTP is sent on your mobile number, Please verify OTP",)"
                R"("result":{"userId":"u1","token":"pending-token"}})",
                "application/json");
        }
        if (request.path == "/api/login") {
            return response.set_content(R"({"status":true,"success":1,"result":{"userId":"u1","token":"real-token"}})",
                                        "application/json");
        }
        response.set_content(R"({"success":1})", "application/json");
    });
    PointAt(server->Address());
    StartWeb();
    manager->GetPlayerProgressData().Counter(GameMode::OFFLINE, MatchCounters::ClassicWin) = 4;
    manager->SetPlayerProgressData(nullptr, true);
    Send(RequestType::Registration, "{}");
    manager->GetPlayerPersonalDetails().userId = "u1";
    manager->SetPlayerProgressData(nullptr, true);
    Send(RequestType::OtpVerification, "{}");
    // Gives a wrongly sent upload time to arrive; without the wait the count could be 2 merely
    // because a third request was still on its way.
    RunFor(0.2);
    ASSERT_EQ(server->HitCount(), 2u) << "only the sign-up and the OTP went out";
    EXPECT_EQ(server->Hits()[1].authorization, "Bearer pending-token");
    EXPECT_EQ(platform::ParseJson(PlayerPrefsData::GetString(PrefsKey::PlayerProgressData)).value,
              manager->GetPlayerProgressData().ToJson())
        << "stored all the same";

    Send(RequestType::GetRoomDetails, "{}");
    EXPECT_EQ(LastAuthorization(), "") << "the sign-up token opens nothing else";
    Send(RequestType::Login, "{}");
    manager->SetPlayerProgressData(nullptr, true);
    // Sign-up, OTP, room details and login make four hits, so the upload is the fifth, at index 4.
    ASSERT_TRUE(RunUntil([&] { return server->HitCount() == 5; }));
    LoopbackServer::Hit upload = server->Hits()[4];
    EXPECT_EQ(upload.path, "/api/updateplayerProgress");
    EXPECT_EQ(upload.authorization, "Bearer real-token");
    platform::JsonResult body = platform::ParseJson(upload.body);
    platform::JsonResult progress =
        platform::ParseJson(platform::MemberText(body.value, "playerProgress").value_or(""));
    EXPECT_EQ(progress.value, manager->GetPlayerProgressData().ToJson()) << "the guest's counters go up";
}

}  // namespace
