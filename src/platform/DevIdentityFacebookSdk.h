#pragma once

#include "platform/DesktopShare.h"
#include "platform/FacebookSdk.h"
#include "platform/Node.h"

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class Engine;
class FacebookSignInPanel;
class HttpClient;

// Facebook on the desktop: signing in shows a panel for a name and an e-mail address, and the back end's
// development identity page (loopback only) turns them into a stable id and a signed assertion, which the
// game hands to the web API as it would a Facebook token. A link share is a share of the desktop (the
// clipboard and a screenshot), told with a toast.
class DevIdentityFacebookSdk final : public FacebookSdk {
public:
    // `identityAddress` is the page's address, ".../dev/identity".
    DevIdentityFacebookSdk(Engine& engine, HttpClient& http, std::string identityAddress,
                           std::filesystem::path dataFolder);
    ~DevIdentityFacebookSdk() override;

    void Init(InitCallback onInitComplete, HideCallback onHideUnity) override;
    bool IsInitialized() const override { return initialized_; }
    void ActivateApp() override;
    bool IsLoggedIn() const override { return token_.has_value(); }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback done) override;
    void QueryProfile(ProfileCallback done) override;
    void ShareLink(const std::string& url, ShareCallback done) override;
    void LogOut() override;
    std::optional<FacebookAccessToken> CurrentAccessToken() const override { return token_; }

    // The sign-in panel's buttons.
    void SubmitSignIn(const std::string& name, const std::string& email);
    void CancelSignIn();
    FacebookSignInPanel* Panel() const;

private:
    void Later(std::function<void()> job);
    void OnIdentity(const std::string& answerText, const std::string& error);
    void ClosePanel(FacebookLoginResult result);

    Engine& engine_;
    HttpClient& http_;
    std::string identityAddress_;
    DesktopShare share_;
    bool initialized_ = false;
    HideCallback onHide_;
    std::optional<FacebookAccessToken> token_;
    std::optional<FacebookProfile> profile_;
    LoginCallback pendingLogin_;
    bool asking_ = false;
    NodeRef panel_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
