/*
 * Exercises the web request layer against HTTP servers on the local machine and checks both ends
 * of an exchange: what the server recorded as hits and what the game's callback was given. A
 * typical test starts a LoopbackServer with a handler, calls PointAt with its address and then
 * StartWeb, sends a request, and pumps frames with RunUntil until an Outcomes collector has
 * filled. SendRequest reports its outcome while frames run, so a test that sends and checks
 * without pumping sees nothing. Checks that something does not happen pump for a further fixed
 * time first, so that a stray callback or retry has a chance to show up.
 */
#include "RawAnswerServer.h"
#include "ServicesFixture.h"
#include "platform/ImageCodec.h"
#include "platform/Json.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace {

using WebServicesTest = ServicesFixture;

// Answers every request with the same body.
LoopbackServer::Handler Answer(std::string body, int status = 200) {
    // The lambda owns the body, moved in, so the handler stays valid after Answer has returned.
    // The last parameter is the number of the hit, which this handler does not need.
    return [body = std::move(body), status](const httplib::Request&, httplib::Response& response, int) {
        response.status = status;
        response.set_content(body, "application/json");
    };
}

// Follows one successful request from end to end: first what the callback gets and when, then what
// went over the wire.
TEST_F(WebServicesTest, GoodAnswerReachesTheCallbackOnceWithItsBody) {
    LoopbackServer server(Answer(R"({"status":true,"result":[]})"));
    PointAt(server.Address());
    StartWeb();
    Outcomes outcomes;
    web->SendRequest(RequestType::GetRoomDetails, "{}", true, true, outcomes.Callback());
    EXPECT_TRUE(outcomes.received.empty()) << "the callback never runs inside SendRequest";
    ASSERT_TRUE(RunUntil([&] { return !outcomes.received.empty(); }));
    // More frames after the first outcome, so that a second call of the callback would be caught
    // by the size check below.
    RunFor(0.05);
    ASSERT_EQ(outcomes.received.size(), 1u);
    EXPECT_EQ(outcomes.received[0].type, RequestType::GetRoomDetails);
    EXPECT_EQ(outcomes.received[0].response, R"({"status":true,"result":[]})");
    EXPECT_TRUE(outcomes.received[0].isShowErrorMessage);
    EXPECT_EQ(outcomes.received[0].error, "");

    // Must be an ASSERT: the next line indexes the first hit, which would not exist if the count
    // were zero.
    ASSERT_EQ(server.HitCount(), 1u);
    LoopbackServer::Hit hit = server.Hits()[0];
    EXPECT_EQ(hit.method, "POST");
    EXPECT_EQ(hit.path, "/api/getRoomDetails");
    EXPECT_EQ(hit.body, "{}");
    EXPECT_EQ(hit.contentType, "application/json");
    EXPECT_EQ(hit.idempotencyKey.size(), 32u);
    // The key is 32 lowercase hexadecimal digits, that is 128 bits. Its value differs from run to
    // run, so the test checks its form.
    EXPECT_TRUE(std::all_of(hit.idempotencyKey.begin(), hit.idempotencyKey.end(), [](char c) {
        return std::isxdigit(c) && !std::isupper(c);
    })) << hit.idempotencyKey;
    EXPECT_EQ(hit.authorization, "") << "no session yet";
}

// Separates two kinds of bad news. A 200 whose JSON says status false is passed on as a response
// with an empty error, so the caller must read the refusal from the body. A 4xx or 5xx gives the
// status line as the error and drops the body.
TEST_F(WebServicesTest, RefusalIsAnAnswerAndHttpErrorsAreErrorsWithoutRetry) {
    struct Case {
        int status;
        std::string body;
        std::string expectedResponse;
        std::string expectedError;
    };
    const Case cases[] = {
        {200, R"({"status":false,"message":"Incorrect email or password"})",
         R"({"status":false,"message":"Incorrect email or password"})", ""},
        {500, R"({"status":false})", "", "HTTP/1.1 500 Internal Server Error"},
        {404, "missing", "", "HTTP/1.1 404 Not Found"},
        {401, R"({"status":false,"message":"Unauthorized"})", "", "HTTP/1.1 401 Unauthorized"},
    };
    // Each case gets its own server and a newly started service, so the hit count begins at zero
    // for each status.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        LoopbackServer server(Answer(c.body, c.status));
        PointAt(server.Address());
        StartWeb();
        Outcomes outcomes;
        web->SendRequest(RequestType::Login, "{}", false, true, outcomes.Callback());
        ASSERT_TRUE(RunUntil([&] { return !outcomes.received.empty(); }));
        // Keeps pumping for the length of two attempts, so that an unwanted retry would raise the
        // hit count checked below.
        RunFor(2 * AttemptSeconds);
        ASSERT_EQ(outcomes.received.size(), 1u);
        EXPECT_EQ(outcomes.received[0].response, c.expectedResponse);
        EXPECT_EQ(outcomes.received[0].error, c.expectedError);
        EXPECT_FALSE(outcomes.received[0].isShowErrorMessage);
        EXPECT_EQ(server.HitCount(), 1u) << "an answer, even an error, is never retried";
    }
}

// The isRetry argument decides how many attempts an unanswered request gets: two with it, one
// without. Both cases end in the same error and a single callback.
TEST_F(WebServicesTest, UnansweredRequestIsRetriedWithTheSameKeyThenNotReachable) {
    struct Case {
        bool isRetry;
        std::size_t attempts;
    };
    for (Case c : {Case{true, 2}, Case{false, 1}}) {
        SCOPED_TRACE(c.isRetry);
        // The handler needs the server it belongs to, which does not exist yet while the handler
        // is being built. It therefore captures this pointer by reference, and the pointer is
        // filled in before any request is sent.
        LoopbackServer* self = nullptr;
        LoopbackServer silent([&self](const httplib::Request&, httplib::Response& response, int) {
            self->Hold(5);  // until the test is over: every attempt times out first
            response.set_content("{}", "application/json");
        });
        self = &silent;
        PointAt(silent.Address());
        StartWeb(FastSettings());
        Outcomes outcomes;
        scheduler.RunFrame();  // requests are sent from inside frames, whose time the time-outs count from
        auto started = std::chrono::steady_clock::now();
        web->SendRequest(RequestType::Leaderboard, "{}", true, c.isRetry, outcomes.Callback());
        ASSERT_TRUE(RunUntil([&] { return !outcomes.received.empty(); }));
        double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // The error may not come before all attempts have had their full time: with two attempts
        // the wait is at least 2 * AttemptSeconds - 0.02. The 0.02 seconds allow for the
        // coarseness of frame times.
        EXPECT_GE(waited, AttemptSeconds * static_cast<double>(c.attempts) - 0.02);
        ASSERT_EQ(outcomes.received.size(), 1u);
        EXPECT_EQ(outcomes.received[0].response, "");
        EXPECT_EQ(outcomes.received[0].error, "Server not reachable");
        // On a loaded machine the last attempt may reach the server only after its time-out has passed.
        RunUntil([&] { return silent.HitCount() >= c.attempts; });
        // The wait above ends as soon as enough hits are in. This further time lets one attempt
        // too many show up in the exact count below.
        RunFor(0.05);
        std::vector<LoopbackServer::Hit> hits = silent.Hits();
        ASSERT_EQ(hits.size(), c.attempts);
        for (const auto& hit : hits)
            EXPECT_EQ(hit.idempotencyKey, hits[0].idempotencyKey) << "the retry is the same logical request";
        // Lets the held handlers return instead of sitting out their time. The client is then
        // destroyed while the server still exists, and the next case starts afresh.
        silent.Release();
        web.reset();
    }
}

// Uses the default settings, not the shortened ones of other tests, because the default delays
// themselves are being checked.
TEST_F(WebServicesTest, KycRequestsWaitLongerPerAttempt) {
    ServiceSettings settings;
    StartWeb(settings);
    EXPECT_EQ(web->GetAPIDelayTime(RequestType::GetKycDetails), 200);
    EXPECT_EQ(web->GetAPIDelayTime(RequestType::SetKycDetails), 200);
    // Walks the numbers from 0 to RequestTypeCount - 1, so a request type added later is covered
    // too and must either wait 10 or be named here as an exception. This relies on the enumeration
    // having no gaps.
    for (int number = 0; number < RequestTypeCount; ++number) {
        auto request = static_cast<RequestType>(number);
        if (request == RequestType::GetKycDetails || request == RequestType::SetKycDetails) continue;
        EXPECT_EQ(web->GetAPIDelayTime(request), 10) << RequestTypeName(request);
    }
}

// Sends the same request twice, differing in the flag for showing errors. With the flag the caller
// gets an error after a delay; without it the callback is not run at all, so a caller must not
// count on hearing back.
TEST_F(WebServicesTest, WithoutNetworkNothingIsSentAndTheErrorComesAfterTheCheckDelay) {
    LoopbackServer server(Answer("{}"));
    PointAt(server.Address());
    *reachable = false;
    StartWeb();
    Outcomes shown;
    Outcomes quiet;
    // Runs a frame just before the clock is read, so the scheduler's frame time is fresh when the
    // delay starts to count.
    scheduler.RunFrame();
    auto started = std::chrono::steady_clock::now();
    web->SendRequest(RequestType::getSupportMobile, "{}", true, true, shown.Callback());
    web->SendRequest(RequestType::getSupportMobile, "{}", false, true, quiet.Callback());
    ASSERT_TRUE(RunUntil([&] { return !shown.received.empty(); }));
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GE(waited, 0.04);
    // Gives the quiet request ample time to call back or to reach the server before both are
    // checked as absent.
    RunFor(3 * AttemptSeconds);
    ASSERT_EQ(shown.received.size(), 1u);
    EXPECT_EQ(shown.received[0].error, "Internet Connection not available.");
    EXPECT_EQ(shown.received[0].response, "");
    EXPECT_TRUE(quiet.received.empty()) << "without shown errors a missing network is not reported at all";
    EXPECT_EQ(server.HitCount(), 0u);
}

// Forces the awkward order in which the retry is answered first and the original attempt
// afterwards. The caller must get the second answer and nothing more, which matters here because
// the request is a withdrawal.
TEST_F(WebServicesTest, LateFirstAnswerIsIgnoredAndTheCallbackRunsOnce) {
    // Atomic because the handler writes it on a server thread while the test reads it on its own.
    std::atomic<bool> firstHeldUntilReleased{false};
    LoopbackServer* self = nullptr;
    LoopbackServer server([&](const httplib::Request&, httplib::Response& response, int hit) {
        if (hit == 1) {
            // The first attempt answers only once the retry's answer has reached the game.
            firstHeldUntilReleased = self->Hold(30);
            response.set_content(R"({"attempt":1})", "application/json");
            return;
        }
        response.set_content(R"({"attempt":2})", "application/json");
    });
    self = &server;
    PointAt(server.Address());
    ServiceSettings settings = PatientSettings();
    // The first attempt is given up after one second, which brings on the retry that the handler
    // sees as hit 2.
    settings.apiTimeOutSeconds = 1;
    StartWeb(settings);
    Outcomes outcomes;
    web->SendRequest(RequestType::WithdrawPaytm, R"({"amount":"50"})", true, true, outcomes.Callback());
    ASSERT_TRUE(RunUntil([&] { return !outcomes.received.empty(); }));
    // Released only now that the retry's outcome is in; any earlier and the first attempt could
    // win, and the test would no longer show a late answer.
    server.Release();
    ASSERT_TRUE(RunUntil([&] { return web->Http().InFlight() == 0; })) << "the first attempt never answered";
    ASSERT_TRUE(firstHeldUntilReleased) << "the first attempt answered before the retry's answer had arrived";
    // Copied before the probe below is sent, because the probe goes to the same server and would
    // count as a third hit.
    std::vector<LoopbackServer::Hit> hits = server.Hits();
    // Outcomes reach the game in the order their exchanges end, so once a later exchange's outcome is in,
    // the late first answer has been handed over (and dropped) too.
    bool probed = false;
    platform::HttpRequest probe;
    probe.url = server.Address() + "/probe";
    // Goes straight through the HTTP client, so its response lands in this lambda and not in the
    // collected outcomes.
    web->Http().Send(probe, [&](platform::HttpResponse) { probed = true; });
    ASSERT_TRUE(RunUntil([&] { return probed; }));
    ASSERT_EQ(outcomes.received.size(), 1u);
    EXPECT_EQ(outcomes.received[0].response, R"({"attempt":2})");
    ASSERT_EQ(hits.size(), 2u) << "both attempts reach the server";
    EXPECT_EQ(hits[0].idempotencyKey, hits[1].idempotencyKey);
    EXPECT_EQ(hits[0].body, hits[1].body);
}

// Covers three kinds of bad answer: one over the size limit, one that breaks the HTTP exchange,
// and one that is sound HTTP around a senseless body. The first two give an error and an empty
// response; the third is delivered unchanged without an error.
TEST_F(WebServicesTest, OversizedAndMalformedAnswersGiveAClearErrorOrTheTextAsItCame) {
    ServiceSettings settings = PatientSettings();
    // 64 * 1024 is the 65536 named in the expected error. The body sent below is 1024 * 1024
    // bytes, sixteen times the limit.
    settings.maxAnswerBytes = 64 * 1024;
    {
        LoopbackServer server(Answer(std::string(1024 * 1024, 'x')));
        PointAt(server.Address());
        StartWeb(settings);
        Outcomes::Outcome outcome = SendAndWait(RequestType::GetRechargeHistoryData, "{}");
        EXPECT_EQ(outcome.error, "Answer too large: more than 65536 bytes");
        EXPECT_EQ(outcome.response, "");
    }
    struct Case {
        const char* name;
        std::string answer;
    };
    // These need a raw server, as a proper HTTP server would not send them. The first promises 100
    // bytes of body and delivers 10, so it must not pass for a complete answer.
    const Case broken[] = {
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"status\":"},
        {"not HTTP", "this is not an HTTP answer\r\n\r\n"},
        {"closed at once", ""},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.name);
        RawAnswerServer server(c.answer);
        PointAt(server.Address());
        StartWeb(settings);
        Outcomes::Outcome outcome = SendAndWait(RequestType::GetGameVersion, "");
        // The exact wording is left open here; what counts is that the caller can tell a failure
        // from an empty answer.
        EXPECT_NE(outcome.error, "");
        EXPECT_EQ(outcome.response, "");
    }
    {
        // Kept as an array because the text holds a zero byte: a string built from a plain pointer
        // would stop after "<html>". The size less one leaves out the closing zero that the
        // compiler adds.
        static constexpr char Bytes[] = "<html>\0\xff\xfe not json";
        const std::string garbage(Bytes, sizeof Bytes - 1);
        LoopbackServer server(Answer(garbage));
        PointAt(server.Address());
        StartWeb(settings);
        Outcomes::Outcome outcome = SendAndWait(RequestType::GetMaintenance, "{}");
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.response, garbage) << "the body comes as it was, for the handler's own reading";
        EXPECT_FALSE(platform::ParseJson(outcome.response).ok());
    }
}

// Sends each request type once with a body and once without, then counts the hits for each path by
// method.
TEST_F(WebServicesTest, EveryRequestTypeGoesToItsPathWithPostForABodyAndGetWithout) {
    struct Endpoint {
        RequestType type;
        const char* path;
    };
    // The rows must stand in the order of the enumeration, since the position of a row is compared
    // with the number of its type further down.
    const Endpoint endpoints[] = {
        {RequestType::Registration, "/api/signUp"},
        {RequestType::Login, "/api/login"},
        {RequestType::OtpVerification, "/api/OtpVerify"},
        {RequestType::ResendOtp, "/api/resendOtp"},
        {RequestType::ForgotPassword, "/api/forgotPassword"},
        {RequestType::UpdateDeviceId, "/api/updateDevice"},
        {RequestType::UpdateProfile, "/api/updateProfile"},
        {RequestType::ChangePassword, "/api/changePassword"},
        {RequestType::GetKycDetails, "/quilla/PhpApi/index.php/Kyc/getKyc"},
        {RequestType::SetKycDetails, "/quilla/PhpApi/index.php/Kyc/addKyc"},
        {RequestType::GetRechargeHistoryData, "/api/getTransactionList"},
        {RequestType::PurchaseItem, "/api/purchaseDice"},
        {RequestType::GetRoomDetails, "/api/getRoomDetails"},
        {RequestType::UpdatePlayerProgressData, "/api/updateplayerProgress"},
        {RequestType::GetplayerProgressData, "/api/getplayerProgress"},
        {RequestType::Report, "/api/support"},
        {RequestType::DiceData, "/api/getItems"},
        {RequestType::WithdrawBank, "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount"},
        {RequestType::WithdrawPaytm, "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount"},
        {RequestType::GetAdminPercent, "/api/getadminPercent"},
        {RequestType::Leaderboard, "/api/topPlayersRecord"},
        {RequestType::GetGameVersion, "/api/getGameVersion"},
        {RequestType::GetMaintenance, "/api/getMaintainance"},
        {RequestType::updatefacebooklikes, "/api/updatefacebooklikes"},
        {RequestType::updatetwitterlikes, "/api/updatetwitterlikes"},
        {RequestType::updateyoutubeview, "/api/updateyoutubeview"},
        {RequestType::getSupportMobile, "/api/getsupportmobile"},
    };
    // Fails when a request type is added without a row here, so no endpoint goes untested.
    ASSERT_EQ(std::size(endpoints), static_cast<std::size_t>(RequestTypeCount));
    LoopbackServer server(Answer("{}"));
    PointAt(server.Address());
    StartWeb();
    Outcomes outcomes;
    for (const Endpoint& endpoint : endpoints) {
        web->SendRequest(endpoint.type, "{}", true, true, outcomes.Callback());
        web->SendRequest(endpoint.type, "", true, true, outcomes.Callback());
    }
    // Two requests for each of the 27 rows make 54 outcomes. The longer limit leaves room for that
    // many exchanges.
    ASSERT_TRUE(RunUntil([&] { return outcomes.received.size() == 2 * std::size(endpoints); }, 30));
    std::vector<LoopbackServer::Hit> hits = server.Hits();
    for (const Endpoint& endpoint : endpoints) {
        SCOPED_TRACE(RequestTypeName(endpoint.type));
        // The address difference gives the row's index, which works because the loop takes each
        // row by reference and not as a copy.
        EXPECT_EQ(static_cast<int>(endpoint.type), &endpoint - endpoints) << "numbered as the endpoint table";
        auto count = [&](const char* method) {
            return std::count_if(hits.begin(), hits.end(),
                                 [&](const auto& hit) { return hit.method == method && hit.path == endpoint.path; });
        };
        // Both withdrawal types go to the same path, so the hits of the two add up there: two
        // POSTs and two GETs instead of one each.
        bool shared = endpoint.type == RequestType::WithdrawBank || endpoint.type == RequestType::WithdrawPaytm;
        EXPECT_EQ(count("POST"), shared ? 2 : 1);
        EXPECT_EQ(count("GET"), shared ? 2 : 1);
    }
    for (const auto& hit : hits) {
        if (hit.method != "GET") continue;
        EXPECT_EQ(hit.idempotencyKey, "") << "only POSTs change anything";
    }
}

// Compares the two ways a body is made. The JSON writer has already turned its text into ASCII
// escapes, so nothing is lost; text put together by hand loses each character outside ASCII to a
// question mark.
TEST_F(WebServicesTest, CharactersOutsideAsciiTravelAsEscapesInJsonAndAsQuestionMarksByHand) {
    LoopbackServer server(Answer("{}"));
    PointAt(server.Address());
    StartWeb();
    platform::Json body = platform::Json::object();
    body["userName"] = "Zoë";
    Outcomes outcomes;
    web->SendRequest(RequestType::Registration, platform::WriteJson(body), true, true, outcomes.Callback());
    // Waits for the first request before sending the second, so that the recorded hits are in a
    // known order.
    ASSERT_TRUE(RunUntil([&] { return outcomes.received.size() == 1; }));
    web->SendRequest(RequestType::ResendOtp, "{\"mobile\":\"98é76😀5\"}", true, true, outcomes.Callback());
    ASSERT_TRUE(RunUntil([&] { return outcomes.received.size() == 2; }));
    std::vector<LoopbackServer::Hit> hits = server.Hits();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].body, R"({"userName":"Zo\u00eb"})");
    EXPECT_EQ(hits[1].body, R"({"mobile":"98?76?5"})") << "one question mark per character";
    // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part
    // of the \xff escape.
    EXPECT_EQ(WebServices::EncodeBody("a\xff"
                                      "b"),
              "a?b");
}

// Pins down how many question marks ill-formed bytes become. Bytes that cannot start or continue a
// character count one by one, so \xc0\xaf gives two marks, while the sound beginning of a
// character that is cut short, \xe2\x82, gives one. A decoder that accepted overlong forms would
// let a slash, quote or backslash into the body.
TEST(WebServicesBodyTest, IllFormedUtf8NeverBecomesAsciiInAHandWrittenBody) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"path\":\"..\xc0\xaf..\"}", "{\"path\":\"..??..\"}"},  // an overlong "/" stays out of the body
        {"\xe0\x80\xa2", "???"},                                   // an overlong quote
        {"\xc1\x9c", "??"},                                        // an overlong backslash
        {"\xed\xa0\x80", "???"},                                   // a surrogate
        {"\xf4\x90\x80\x80", "????"},                              // above U+10FFFF
        {"ok\xe2\x82", "ok?"},                                     // cut short
        {"\xf4\x8f\xbf\xbf", "?"},                                 // U+10FFFF is one character
    };
    for (const auto& [text, body] : cases) EXPECT_EQ(WebServices::EncodeBody(text), body) << text;
}

// When a form is passed, it replaces the text argument altogether and also changes the content
// type.
TEST_F(WebServicesTest, FormDataIsSentEncodedInsteadOfTheText) {
    LoopbackServer server(Answer("{}"));
    PointAt(server.Address());
    StartWeb();
    FormData form;
    form.AddField("name", "Asha Rao");
    // Chosen to hit each encoding rule: the space becomes +, the & becomes %26, the = becomes %3D,
    // and the rupee sign becomes its three UTF-8 bytes, %E2%82%B9. Unencoded, the & would start a
    // new field.
    form.AddField("note", "a&b=c ₹");
    Outcomes outcomes;
    web->SendRequest(RequestType::Report, "ignored", true, true, outcomes.Callback(), &form);
    ASSERT_TRUE(RunUntil([&] { return !outcomes.received.empty(); }));
    LoopbackServer::Hit hit = server.Hits()[0];
    EXPECT_EQ(hit.method, "POST");
    EXPECT_EQ(hit.body, "name=Asha+Rao&note=a%26b%3Dc+%E2%82%B9");
    EXPECT_EQ(hit.contentType, "application/x-www-form-urlencoded");
}

// Shows that a slow request does not block those sent after it: number 0 is held on the server
// while numbers 1 to 9 are answered.
TEST_F(WebServicesTest, RequestsOfOneMomentAreAllInFlightAndAnswerInAnyOrder) {
    LoopbackServer* self = nullptr;
    LoopbackServer server([&self](const httplib::Request& request, httplib::Response& response, int) {
        // The first is held until the others are answered.
        if (request.body == R"({"n":0})") self->Hold(10);
        response.set_content(request.body, "application/json");
    });
    self = &server;
    PointAt(server.Address());
    StartWeb();
    Outcomes outcomes;
    for (int n = 0; n < 10; ++n)
        web->SendRequest(RequestType::DiceData, "{\"n\":" + std::to_string(n) + "}", true, true, outcomes.Callback());
    // Exactly nine outcomes can arrive while the first request is held. If requests went out one
    // after another, none would.
    ASSERT_TRUE(RunUntil([&] { return outcomes.received.size() == 9; }, 30));
    server.Release();
    ASSERT_TRUE(RunUntil([&] { return outcomes.received.size() == 10; }, 30));
    EXPECT_EQ(outcomes.received.back().response, R"({"n":0})");
    // A set drops duplicates, so a size of ten proves that no two requests shared a key.
    std::set<std::string> keys;
    for (const auto& hit : server.Hits()) keys.insert(hit.idempotencyKey);
    EXPECT_EQ(keys.size(), 10u) << "one key per logical request";
}

// The callback is called in all cases and gets back the name it was asked for; failure shows as a
// null picture, which callers must check for.
TEST_F(WebServicesTest, PicturesDownloadAsPicturesAndAnythingElseAsNone) {
    // A picture of 3 by 2 pixels with four bytes each, 24 bytes in all. Unequal sides would reveal
    // a mix-up of width and height.
    platform::DecodedImage image{3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 128)};
    std::vector<std::uint8_t> png = platform::EncodePng(image);
    // The encoded picture is captured by reference, so it is declared before the server and
    // outlives it.
    LoopbackServer server([&png](const httplib::Request& request, httplib::Response& response, int) {
        if (request.path == "/photo.png") return response.set_content(std::string(png.begin(), png.end()), "image/png");
        if (request.path == "/moved.png") return response.set_redirect("/photo.png");
        if (request.path == "/page.html") return response.set_content("<html></html>", "text/html");
        response.status = 404;
    });
    // No PointAt here, because DownloadImage is given complete addresses.
    StartWeb();
    struct Case {
        const char* path;
        bool picture;
    };
    for (Case c :
         {Case{"/photo.png", true}, Case{"/moved.png", true}, Case{"/page.html", false}, Case{"/missing.png", false}}) {
        SCOPED_TRACE(c.path);
        bool called = false;
        platform::PictureRef picture;
        std::string name;
        web->DownloadImage(server.Address() + c.path, "opponent",
                           [&](platform::PictureRef got, const std::string& gotName) {
                               called = true;
                               picture = std::move(got);
                               name = gotName;
                           });
        ASSERT_TRUE(RunUntil([&] { return called; }));
        EXPECT_EQ(name, "opponent");
        ASSERT_EQ(picture != nullptr, c.picture);
        if (picture) {
            EXPECT_EQ(picture->width, 3);
            EXPECT_EQ(picture->height, 2);
            EXPECT_EQ(picture->name, "opponent");
        }
    }
    *reachable = false;
    bool called = false;
    web->DownloadImage(server.Address() + "/photo.png", "offline",
                       [&](platform::PictureRef got, const std::string& name) {
                           called = true;
                           EXPECT_EQ(got, nullptr);
                           EXPECT_EQ(name, "offline");
                       });
    // No frames are pumped before this check: offline, the callback runs inside DownloadImage
    // itself, unlike that of SendRequest. Callers must be ready for it before the call returns.
    EXPECT_TRUE(called) << "without network the answer comes at once";
}

// Sends through the HTTP client directly, which shows that the client itself refuses other schemes
// and text with no scheme at all, whichever caller the address comes from.
TEST_F(WebServicesTest, OnlyWebAddressesAreFetched) {
    StartWeb();
    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not an address"}) {
        SCOPED_TRACE(address);
        bool done = false;
        web->Http().Send(platform::HttpRequest{platform::HttpMethod::Get, address, {}, {}, 1, 0},
                         [&](platform::HttpResponse response) {
                             done = true;
                             EXPECT_EQ(response.error,
                                       "Unsupported address: only http and https addresses are fetched");
                         });
        ASSERT_TRUE(RunUntil([&] { return done; }));
    }
}

}  // namespace
