/*
 * Owns the Facebook SDK and starts it for the first object made, which becomes the shared
 * instance. Picture downloads run as routines on a node owned by this object and go through
 * WebServices, which must exist when a routine begins. Logging out ends the SDK session first and
 * then records that in the player's stored preferences.
 */
#include "services/FacebookIntegration.h"

#include "core/PlayerPrefsData.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "services/WebServices.h"

FacebookIntegration* FacebookIntegration::SharedInstance = nullptr;

namespace {

constexpr double PictureTimeLimitSeconds = 60;

// Lets the callers append an id directly: "host/v1" becomes "host/v1/". An empty address stays
// empty, because the downloads test for that to see whether one is set.
std::string WithSlash(std::string address) {
    if (!address.empty() && address.back() != '/') address += '/';
    return address;
}

}  // namespace

FacebookIntegration::FacebookIntegration(platform::Engine& engine, std::unique_ptr<platform::FacebookSdk> sdk,
                                         const ServiceSettings& settings)
    : engine_(engine),
      sdk_(std::move(sdk)),
      graphUrl_(WithSlash(settings.facebookGraphUrl)),
      shareLink_(settings.ShareLink()),
      owner_(std::make_unique<platform::Node>("FacebookIntegration", &engine)) {
    // A later object returns before Start, so its SDK is never initialised and SharedInstance
    // keeps pointing to the first.
    if (SharedInstance) return;
    SharedInstance = this;
    Start();
}

FacebookIntegration::~FacebookIntegration() {
    if (SharedInstance == this) SharedInstance = nullptr;
    // The node goes first, while the members its routines may use still exist.
    owner_.reset();
}

void FacebookIntegration::Start() {
    // The SDK may already be running, in which case only the activation is reported; otherwise
    // that waits for the initialisation callback.
    if (sdk_->IsInitialized()) {
        sdk_->ActivateApp();
        return;
    }
    sdk_->Init(
        [this] {
            if (sdk_->IsInitialized()) sdk_->ActivateApp();
        },
        [this](bool isGameShown) { OnHideUnity(isGameShown); });
}

void FacebookIntegration::OnHideUnity(bool isGameShown) {
    // The engine has no time scale to stop; the view blocks every tap on the game while it is up.
    isGameShown_ = isGameShown;
}

void FacebookIntegration::saveProfileFBPic(const platform::FacebookAccessToken& token) {
    if (graphUrl_.empty()) {
        platform::LogDebug("Facebook: no Graph API address is set; no profile picture");
        return;
    }
    if (!sdk_->IsLoggedIn()) return;
    platform::HttpRequest request;
    request.url = graphUrl_ + token.userId + "/picture";
    request.headers.emplace_back("Authorization", "Bearer " + token.tokenString);
    // The previous profile download is stopped before its id is overwritten, since afterwards
    // nothing here could refer to it.
    owner_->StopRoutine(profileCoroutine);
    profileCoroutine = owner_->StartRoutine(DownloadPicture(std::move(request), "facebook_token_profile"));
}

void FacebookIntegration::FBLoadPic() {
    if (graphUrl_.empty()) {
        platform::LogDebug("Facebook: no Graph API address is set; no profile picture");
        return;
    }
    std::string id = PlayerPrefsData::IsOpen() ? PlayerPrefsData::Store().GetString("fbemail") : std::string();
    platform::HttpRequest request;
    request.url = graphUrl_ + id + "/picture?type=large";
    // The routine's id is not kept, so a repeated call does not stop an earlier download.
    owner_->StartRoutine(DownloadPicture(std::move(request), "facebook_profile"));
}

// Both parameters are taken by value because the coroutine can outlive the call that started it;
// references to the caller's temporaries would dangle across the co_await.
platform::Routine FacebookIntegration::DownloadPicture(platform::HttpRequest request, std::string name) {
    if (!WebServices::instance) co_return;
    request.timeLimitSeconds = PictureTimeLimitSeconds;
    platform::PictureDownload download = co_await WebServices::instance->Http().FetchPicture(std::move(request), name);
    if (!download.picture) platform::LogDebug("Facebook: picture " + name + " not loaded: " + download.error);
}

void FacebookIntegration::shareLinkFB() { sdk_->ShareLink(shareLink_, nullptr); }

void FacebookIntegration::Logout() {
    // Without a connection nothing happens at all: the session and the stored flag both stay as
    // they were.
    bool online = WebServices::instance && WebServices::instance->IsInternetAvailable();
    if (!online || !sdk_->IsLoggedIn()) return;
    sdk_->LogOut();
    // The SDK log-out has already taken effect here; closed preferences only mean that the flag is
    // not updated.
    if (!PlayerPrefsData::IsOpen()) return;
    PlayerPrefsData::Store().SetInt("isLoginWithFacebook", 0);
    // Flushed at once so that the new flag does not wait for a later save; a failure is logged and
    // the log-out stands.
    if (std::string error = PlayerPrefsData::Store().Flush(); !error.empty())
        platform::LogWarning("cannot store the Facebook log-out: " + error);
}
