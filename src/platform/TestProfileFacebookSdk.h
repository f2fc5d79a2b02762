#pragma once

#include "platform/FacebookSdk.h"
#include "platform/Scheduler.h"

#include <memory>

namespace platform {

// A Facebook that always signs in as one configured profile, at once and without a view: for tests and
// for runs without a back end that offers the development identity page. Shared links are only recorded.
class TestProfileFacebookSdk final : public FacebookSdk {
public:
    TestProfileFacebookSdk(Scheduler& scheduler, FacebookProfile profile, FacebookAccessToken token);

    void Init(InitCallback onInitComplete, HideCallback onHideUnity) override;
    bool IsInitialized() const override { return initialized_; }
    void ActivateApp() override { ++activations_; }
    bool IsLoggedIn() const override { return loggedIn_; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback done) override;
    void QueryProfile(ProfileCallback done) override;
    void ShareLink(const std::string& url, ShareCallback done) override;
    void LogOut() override { loggedIn_ = false; }
    std::optional<FacebookAccessToken> CurrentAccessToken() const override;

    int Activations() const { return activations_; }
    const std::vector<std::string>& SharedLinks() const { return sharedLinks_; }
    const std::vector<std::string>& AskedPermissions() const { return askedPermissions_; }

private:
    void Later(std::function<void()> job);

    Scheduler& scheduler_;
    FacebookProfile profile_;
    FacebookAccessToken token_;
    bool initialized_ = false;
    bool loggedIn_ = false;
    int activations_ = 0;
    std::vector<std::string> sharedLinks_;
    std::vector<std::string> askedPermissions_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
