#include "CommonTemplateAssets.h"
#include "ServicesFixture.h"
#include "platform/DevIdentityFacebookSdk.h"
#include "platform/FacebookSignInPanel.h"
#include "platform/TestProfileFacebookSdk.h"
#include "services/FacebookIntegration.h"

#include <algorithm>

namespace {

class FacebookTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // The templates and pictures are registered before the game opens, so that the sign-in
        // panel can be built from them later.
        AddCommonTemplateAssets(engine.GetAssets());
        OpenGame();
        server =
            std::make_unique<LoopbackServer>([this](const httplib::Request& request, httplib::Response& response, int) {
                // Runs on the server's threads. A refusal is a bare 403; otherwise the name and
                // e-mail of the request come back in the answer, so a test can see that they
                // survived the round trip.
                if (request.path == "/dev/identity" && refuseIdentity) {
                    response.status = 403;
                    return;
                }
                if (request.path == "/dev/identity") {
                    return response.set_content(R"({"result":{"provider":"facebook","id":"fb-1001","name":")" +
                                                    request.get_param_value("name") + R"(","email":")" +
                                                    request.get_param_value("email") +
                                                    R"(","assertion":"signed.assertion","expiresIn":600}})",
                                                "application/json");
                }
                response.status = 404;
            });
        PointAt(server->Address());
        StartWeb();
    }
    void TearDown() override {
        // A test may end with a panel still open, so the overlay is cleared before the fixture
        // takes down the rest.
        engine.GetStage().RemoveOverlay();
        ServicesFixture::TearDown();
        server.reset();
    }

    // The user id and token text given here turn up again in the picture test, in the request's
    // path and its Authorization header.
    std::unique_ptr<platform::TestProfileFacebookSdk> TestSdk() {
        return std::make_unique<platform::TestProfileFacebookSdk>(
            scheduler, platform::FacebookProfile{"fb-7", "Asha", "asha@example.com", ""},
            platform::FacebookAccessToken{"fb-7", "token-7", 600});
    }

    // Atomic because the test sets it while the server's threads read it.
    std::atomic<bool> refuseIdentity{false};
    std::unique_ptr<LoopbackServer> server;
};

TEST_F(FacebookTest, TheFirstObjectIsTheSharedOneAndStartsTheSdkOnce) {
    auto first = TestSdk();
    auto second = TestSdk();
    // Taken before the move: moving a unique_ptr leaves the object where it is, so the pointer
    // stays valid as long as the integration lives. The second one is therefore used only inside
    // the inner block.
    platform::TestProfileFacebookSdk* firstSdk = first.get();
    platform::TestProfileFacebookSdk* secondSdk = second.get();
    FacebookIntegration shared(engine, std::move(first), FastSettings());
    {
        FacebookIntegration copy(engine, std::move(second), FastSettings());
        EXPECT_EQ(FacebookIntegration::SharedInstance, &shared);
        EXPECT_FALSE(copy.IsSharedInstance());
        EXPECT_FALSE(secondSdk->IsInitialized()) << "a later copy never starts its SDK";
    }
    // The end of a copy must not clear the shared pointer, which still belongs to the first
    // object.
    EXPECT_EQ(FacebookIntegration::SharedInstance, &shared);
    EXPECT_TRUE(firstSdk->IsInitialized());
    EXPECT_EQ(firstSdk->Activations(), 0) << "the activation follows the SDK's completion";
    RunFor(0.02);
    EXPECT_EQ(firstSdk->Activations(), 1);
}

TEST_F(FacebookTest, LogoutNeedsNetworkAndASignIn) {
    auto sdk = TestSdk();
    platform::TestProfileFacebookSdk* raw = sdk.get();
    FacebookIntegration facebook(engine, std::move(sdk), FastSettings());
    // The sign-in below goes straight to the SDK, so the flag that Logout should clear is set by
    // hand.
    PlayerPrefsData::Store().SetInt("isLoginWithFacebook", 1);
    bool signedIn = false;
    raw->LogInWithReadPermissions({"public_profile", "email"},
                                  [&](platform::FacebookLoginResult result) { signedIn = result.ok(); });
    ASSERT_TRUE(RunUntil([&] { return signedIn; }));

    *reachable = false;
    facebook.Logout();
    EXPECT_TRUE(raw->IsLoggedIn()) << "without network nothing happens";
    EXPECT_EQ(PlayerPrefsData::Store().GetInt("isLoginWithFacebook"), 1);

    *reachable = true;
    facebook.Logout();
    EXPECT_FALSE(raw->IsLoggedIn());
    EXPECT_EQ(PlayerPrefsData::Store().GetInt("isLoginWithFacebook"), 0);
    // Logout also has to flush the store; a flag cleared only in memory could read as signed in
    // again after a restart.
    EXPECT_FALSE(PlayerPrefsData::Store().HasUnflushedWrites());
}

TEST_F(FacebookTest, LinkShareSharesTheConfiguredLink) {
    auto sdk = TestSdk();
    platform::TestProfileFacebookSdk* raw = sdk.get();
    ServiceSettings settings = FastSettings();
    settings.facebookShareLink = "https://quilla.example/download";
    FacebookIntegration facebook(engine, std::move(sdk), settings);
    facebook.shareLinkFB();
    EXPECT_EQ(raw->SharedLinks(), std::vector<std::string>{"https://quilla.example/download"});
}

TEST_F(FacebookTest, ProfilePictureAsksTheGraphWithTheTokenInAHeaderNotTheAddress) {
    auto sdk = TestSdk();
    platform::TestProfileFacebookSdk* raw = sdk.get();
    ServiceSettings settings = FastSettings();
    // The Graph address points at the loopback server, which answers 404 there. That is enough,
    // since only the requests are checked.
    settings.facebookGraphUrl = server->Address() + "/graph";
    FacebookIntegration facebook(engine, std::move(sdk), settings);
    bool signedIn = false;
    raw->LogInWithReadPermissions({"public_profile"},
                                  [&](platform::FacebookLoginResult result) { signedIn = result.ok(); });
    ASSERT_TRUE(RunUntil([&] { return signedIn; }));
    // CurrentAccessToken is empty until the sign-in has completed, so dereferencing it relies on
    // the wait above.
    facebook.saveProfileFBPic(*raw->CurrentAccessToken());
    // FBLoadPic takes the user id from this stored value, not from the token: "fb-55" leads to
    // /graph/fb-55/picture.
    PlayerPrefsData::Store().SetString("fbemail", "fb-55");
    facebook.FBLoadPic();
    ASSERT_TRUE(RunUntil([&] { return server->HitCount() == 2; }));
    std::vector<LoopbackServer::Hit> hits = server->Hits();
    // The two downloads run side by side and may arrive in either order.
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.path > b.path; });
    // The sort is descending and '7' is greater than '5', so the fb-7 request comes first.
    EXPECT_EQ(hits[0].path, "/graph/fb-7/picture");
    EXPECT_EQ(hits[0].query, "");
    EXPECT_EQ(hits[0].authorization, "Bearer token-7");
    EXPECT_EQ(hits[1].path, "/graph/fb-55/picture");
    EXPECT_EQ(hits[1].query, "type=large");
}

TEST_F(FacebookTest, DesktopSignInAsksTheIdentityPageAndCoversTheGameMeanwhile) {
    auto sdk = std::make_unique<platform::DevIdentityFacebookSdk>(engine, web->Http(),
                                                                  ServiceSettings::IdentityAddress(), folder.Path());
    platform::DevIdentityFacebookSdk* desktop = sdk.get();
    FacebookIntegration facebook(engine, std::move(sdk), FastSettings());
    std::vector<platform::FacebookLoginResult> results;
    desktop->LogInWithReadPermissions({"public_profile", "email"},
                                      [&](platform::FacebookLoginResult result) { results.push_back(result); });
    platform::FacebookSignInPanel* panel = desktop->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(facebook.IsGameShown());

    // Both fields are still empty, so the panel refuses by itself and no request goes out.
    panel->OnClickOnButton("continue");
    EXPECT_EQ(panel->Status(), "Please enter your name and e-mail address.");
    EXPECT_EQ(server->HitCount(), 0u);

    refuseIdentity = true;
    desktop->SubmitSignIn("Asha Rao", "asha@example.com");
    // SubmitSignIn has to set "Signing in..." before it returns. Otherwise the status would still
    // be the earlier complaint and this wait would end at once, before the answer came.
    ASSERT_TRUE(RunUntil([&] { return panel->Status() != "Signing in..."; }));
    EXPECT_EQ(panel->Status(), "Sign-in failed: HTTP/1.1 403 Forbidden");
    EXPECT_TRUE(results.empty()) << "the panel stays for another try";

    refuseIdentity = false;
    // The blanks around the name must be trimmed, and the plus sign in the address must be
    // percent-encoded on the way out.
    desktop->SubmitSignIn(" Asha Rao ", "asha+fb@example.com");
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }));
    ASSERT_TRUE(results[0].ok());
    EXPECT_EQ(results[0].token->userId, "fb-1001");
    EXPECT_EQ(results[0].token->tokenString, "signed.assertion");
    EXPECT_EQ(results[0].profile.name, "Asha Rao");
    EXPECT_EQ(results[0].profile.email, "asha+fb@example.com");
    // The recorded query holds decoded values sorted by parameter name. A plus sign sent unencoded
    // would have been decoded to a blank, so finding it here proves the encoding.
    EXPECT_EQ(server->Hits().back().query, "email=asha+fb@example.com&name=Asha Rao&provider=facebook");
    EXPECT_TRUE(desktop->IsLoggedIn());
    EXPECT_TRUE(facebook.IsGameShown());
    // The result is delivered first; the panel is only required to be gone after the scheduler has
    // run a little longer.
    RunFor(0.02);
    EXPECT_EQ(desktop->Panel(), nullptr);

    std::optional<platform::FacebookProfile> profile;
    // The profile comes through a callback too, and an empty optional means it has not arrived.
    desktop->QueryProfile([&](std::optional<platform::FacebookProfile> got, std::string) { profile = got; });
    ASSERT_TRUE(RunUntil([&] { return profile.has_value(); }));
    EXPECT_EQ(profile->id, "fb-1001");
}

TEST_F(FacebookTest, CancellingTheDesktopSignInSaysSo) {
    platform::DevIdentityFacebookSdk desktop(engine, web->Http(), ServiceSettings::IdentityAddress(), folder.Path());
    std::vector<platform::FacebookLoginResult> results;
    desktop.LogInWithReadPermissions({}, [&](platform::FacebookLoginResult result) { results.push_back(result); });
    ASSERT_NE(desktop.Panel(), nullptr);
    // Cancelling answers within the click, so no wait is needed. It must report exactly one
    // result, marked as cancelled and not ok.
    desktop.Panel()->OnClickOnButton("cancel");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].cancelled);
    EXPECT_FALSE(results[0].ok());
    EXPECT_FALSE(desktop.IsLoggedIn());
}

}  // namespace
