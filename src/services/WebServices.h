#pragma once

#include "core/RequestType.h"
#include "platform/Device.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/NetworkReachability.h"
#include "platform/Node.h"
#include "platform/Picture.h"
#include "platform/UrlOpener.h"
#include "services/APIRequests.h"
#include "services/FormData.h"
#include "services/ServiceSettings.h"
#include "services/SessionCredentials.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace platform {
class Engine;
}

// The game's one client of the web API and the payment API, serving both scenes for the whole run:
//
//     WebServices::instance->SendRequest(RequestType::GetRoomDetails, "{}", true, true,
//         [screen = platform::NodeRef(GetNode())](RequestType, const std::string& answer, bool, const std::string&
//         error) {
//             if (!screen) return;  // the screen closed meanwhile
//             ...
//         });
//
// Each attempt has its time-out (GetAPIDelayTime); a request with retry has two attempts, then fails with
// "Server not reachable". Without network it fails after a short wait with "Internet Connection not
// available." (only when errors are to be shown). Callbacks run on the main thread; the transfers never
// hold up a frame. A callback may outlive the screen that asked: hold the screen by NodeRef.
//
// Beyond the requests themselves it keeps the session: the token of a login (or device move or password
// change) answer goes into a protected credential entry and rides on later requests as "Authorization:
// Bearer". A sign-up's token only confirms the new number: it is held in memory and rides only on the OTP,
// resend and number-change requests. Every POST carries an "Idempotency-Key", the same on its retry.
// Neither a token nor a body is ever logged.
class WebServices {
public:
    static WebServices* instance;
    static constexpr const char* NoInternetText = "Internet Connection not available.";
    static constexpr const char* NotReachableText = "Server not reachable";
    static constexpr const char* SessionFileName = "session.credential";

    using PictureCallback = std::function<void(platform::PictureRef picture, const std::string& imageName)>;

    // Registers as `instance` and installs the progress upload into the game manager's hooks.
    WebServices(platform::Engine& engine, ServiceSettings settings,
                std::unique_ptr<platform::NetworkReachability> reachability, const std::filesystem::path& dataFolder);
    ~WebServices();
    WebServices(const WebServices&) = delete;
    WebServices& operator=(const WebServices&) = delete;

    // `requestData` empty: a GET without body; otherwise a POST of the text, every character outside ASCII
    // sent as "?". With form data the body is the encoded form instead.
    void SendRequest(RequestType requestCode, const std::string& requestData, bool isShowErrorMessage, bool isRetry,
                     ResponseCallback callbackMethod, const FormData* formData = nullptr);
    bool IsInternetAvailable() const;
    // The callback gets the picture, or none when there is no network or the answer is not a picture.
    void DownloadImage(const std::string& imageUrl, const std::string& imageName, PictureCallback callback);
    // Seconds one attempt may take: 200 for GetKycDetails and SetKycDetails, 10 for the others (settings).
    double GetAPIDelayTime(RequestType requestType) const;

    // Best effort: posts one analytics record to the back end; nothing waits for it or hears of a failure.
    void PostAnalytics(const platform::Json& record);
    // Ends the web session: the token is revoked at the back end (best effort) and forgotten here.
    void ForgetSession();
    bool HasSession() const { return session_.HasToken(); }
    // True when the live account has a session of its own: what every request that needs an account needs.
    bool HasAccountSession() const { return !SessionTokenOfLiveAccount().empty(); }
    // The session token of the logged-in account, for the game server's connect payload; empty for a guest or
    // when the stored token belongs to another account.
    std::string SessionTokenOfLiveAccount() const;

    const ServiceSettings& Settings() const { return settings_; }
    // This installation's identifier and the machine's details, for the bodies that carry them.
    const platform::DeviceDetails& GetDevice() const { return device_; }
    platform::HttpClient& Http() { return *http_; }
    // The system's browser, for the pages the account screens send the player to (the portal).
    platform::UrlOpener& Browser() { return browser_; }

    // The machine's own reachability; loopback counts when both APIs live on this machine.
    static std::unique_ptr<platform::NetworkReachability> DefaultReachability();
    // The body rule: each character outside 0-127 becomes "?", and so does each ill-formed UTF-8 subsequence
    // (an overlong form of "/" is no "/").
    static std::string EncodeBody(std::string_view text);

private:
    void StartAttempt(const std::shared_ptr<APIRequests>& request);
    platform::Routine AttemptTask(std::shared_ptr<APIRequests> request);
    platform::Routine TimeOutTask(std::shared_ptr<APIRequests> request);
    platform::Routine DownloadTask(platform::HttpRequest request, std::string imageName, PictureCallback callback);
    platform::HttpRequest BuildHttpRequest(const APIRequests& request) const;
    void AddSessionHeader(platform::HttpRequest& request, std::optional<RequestType> requestType = {}) const;
    void KeepPendingTokenOf(const std::string& answer);
    void KeepSessionOf(RequestType requestType, const std::string& answer);
    std::string NewIdempotencyKey();
    static std::string LiveUserId();

    platform::Engine& engine_;
    ServiceSettings settings_;
    std::unique_ptr<platform::NetworkReachability> reachability_;
    SessionCredentials session_;
    std::string pendingToken_;
    platform::DeviceDetails device_;
    std::mt19937_64 keyBits_;
    std::unique_ptr<platform::HttpClient> http_;
    platform::UrlOpener browser_;
    std::unique_ptr<platform::Node> owner_;  // the attempts and time-outs are its routines; it goes first
};
