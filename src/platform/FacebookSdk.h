#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct FacebookProfile {
    std::string id;
    std::string name;
    std::string email;
    std::string pictureUrl;  // empty when the provider knows no picture
};

// Proof of a sign-in, which the web API checks: the user's id and the token text (for the desktop
// provider, the back end's signed identity assertion). Secret: never logged.
struct FacebookAccessToken {
    std::string userId;
    std::string tokenString;
    double expiresInSeconds = 0;
};

struct FacebookLoginResult {
    bool cancelled = false;
    std::string error;
    std::optional<FacebookAccessToken> token;
    FacebookProfile profile;

    bool ok() const { return token.has_value(); }
};

// The Facebook SDK as the game uses it. Every callback comes on the main thread, never before the call
// that asked for it has returned. Providers: DevIdentityFacebookSdk (the desktop's sign-in against the
// back end's development identity page) and TestProfileFacebookSdk (a fixed profile, for tests).
class FacebookSdk {
public:
    using InitCallback = std::function<void()>;
    // True when the game shows again, false while a Facebook view covers it.
    using HideCallback = std::function<void(bool isGameShown)>;
    using LoginCallback = std::function<void(FacebookLoginResult)>;
    using ProfileCallback = std::function<void(std::optional<FacebookProfile>, std::string error)>;
    using ShareCallback = std::function<void(bool shared, std::string error)>;

    virtual ~FacebookSdk() = default;

    virtual void Init(InitCallback onInitComplete, HideCallback onHideUnity) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginCallback done) = 0;
    // The signed-in user's id, name and e-mail (the Graph query "me?fields=id,name,email").
    virtual void QueryProfile(ProfileCallback done) = 0;
    virtual void ShareLink(const std::string& url, ShareCallback done) = 0;
    virtual void LogOut() = 0;
    virtual std::optional<FacebookAccessToken> CurrentAccessToken() const = 0;
};

}  // namespace platform
