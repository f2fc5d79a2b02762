/*
 * Gives the screens the services around the game: toasts, sharing, a web page panel, a photo
 * picker, a how-to video and a rating prompt. Callers reach it through SharedInstance, which
 * caches one component and finds or creates another once that one is destroyed. Pages and videos
 * go through OpenInBrowser, which reports a failure in a toast. The picker, the rating prompt and
 * the delayed web view finish later, so they hold a NodeRef and check it before they act.
 */
#include "wallet/NativeFunctionalityIntegration.h"

#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "core/PlayerPrefsData.h"
#include "platform/Awaiters.h"
#include "platform/Backend.h"
#include "platform/Button.h"
#include "platform/DesktopShare.h"
#include "platform/Engine.h"
#include "platform/ImageScaling.h"
#include "platform/Log.h"
#include "platform/PhotoPicker.h"
#include "platform/PictureFolders.h"
#include "platform/ReviewPrompt.h"
#include "platform/Text.h"
#include "platform/ToastOverlay.h"
#include "platform/WebAddress.h"
#include "services/WebServices.h"
#include "wallet/ShareTexts.h"
#include "wallet/WebViewFrame.h"

NativeFunctionalityIntegration* NativeFunctionalityIntegration::_instance = nullptr;

namespace {

constexpr const char* VideoAddress = "https://www.youtube.com/watch?v=";

}  // namespace

// Tries the cached object, then one already in a scene, then creates one under the current scene's
// root. Callers must expect null when there is no scene root.
NativeFunctionalityIntegration* NativeFunctionalityIntegration::SharedInstance() {
    if (_instance) return _instance;
    _instance = FindInScenes();
    if (_instance) return _instance;
    platform::Node* root = GlobalGameManager::instance ? GlobalGameManager::instance->CurrentSceneRoot() : nullptr;
    if (!root) return nullptr;
    // A scene whose template does not carry the object gets one, which goes with the scene.
    _instance = &root->CreateChild("NativeFunctionalityIntegration").AddComponent<NativeFunctionalityIntegration>();
    return _instance;
}

NativeFunctionalityIntegration* NativeFunctionalityIntegration::FindInScenes() {
    platform::Node* root = GlobalGameManager::instance ? GlobalGameManager::instance->CurrentSceneRoot() : nullptr;
    platform::Engine* engine = root ? root->GetEngine() : nullptr;
    if (!engine) return nullptr;
    const auto& scenes = engine->GetStage().Scenes();
    // Walks from the last scene to the first, so the later scene wins when several carry the
    // object. One that is being destroyed is passed over, or the cache would point at an object
    // about to vanish.
    for (auto scene = scenes.rbegin(); scene != scenes.rend(); ++scene) {
        std::vector<NativeFunctionalityIntegration*> found;
        (*scene)->CollectComponentsInChildren(found);
        for (NativeFunctionalityIntegration* candidate : found) {
            if (!candidate->GetNode().IsDestroying()) return candidate;
        }
    }
    return nullptr;
}

void NativeFunctionalityIntegration::Awake() { AskStoragePermissionOnce(); }

void NativeFunctionalityIntegration::OnDestroy() {
    // Only the cached object clears the pointer; when another instance goes, the one in use stays.
    if (_instance == this) _instance = nullptr;
    // The web view hangs under the scene root, not under this node, and its close button calls
    // into this object, so it has to go at the same time.
    CloseWebView();
}

void NativeFunctionalityIntegration::AskStoragePermissionOnce() {
    // The presence of the key, not its value, marks this as done. While the preferences are closed
    // nothing is stored, so a later Awake tries again.
    if (!PlayerPrefsData::IsOpen() || PlayerPrefsData::Store().HasKey(WritePermissionKey)) return;
    PlayerPrefsData::Store().SetInt(WritePermissionKey, 2);
    if (std::string error = PlayerPrefsData::Store().Flush(); !error.empty())
        platform::LogWarning("cannot store the storage permission: " + error);
    // The desktop grants the data folder without asking; there is no question to put to the player.
    platform::LogDebug("storage permission: the desktop needs none");
}

ServiceSettings NativeFunctionalityIntegration::CurrentSettings() const {
    // Default settings stand in while no web client exists, so callers need no null check.
    return WebServices::instance ? WebServices::instance->Settings() : ServiceSettings{};
}

void NativeFunctionalityIntegration::showToastMessage(const std::string& msg) {
    if (platform::Engine* engine = GetNode().GetEngine()) platform::ToastOverlay::Show(*engine, msg);
}

void NativeFunctionalityIntegration::ShareReferalCode(const std::string& code) {
    platform::LogDebug("Enter in Share");
    Share(ShareTexts::Referral(GameConstant::GAME_PORTAL_URL, code));
}

void NativeFunctionalityIntegration::ShareRoomCode(const std::string&) {
    Share(ShareTexts::RoomInvitation(GameConstant::GAME_PORTAL_URL));
}

void NativeFunctionalityIntegration::ShareGameLink() { Share(ShareTexts::GameLink(GameConstant::GAME_PORTAL_URL)); }

void NativeFunctionalityIntegration::Share(const std::string& text) {
    platform::Engine* engine = GetNode().GetEngine();
    if (!engine) return;
    if (!PlayerPrefsData::IsOpen()) {
        // DesktopShare needs the data folder, which is asked for only with open preferences;
        // without them the text alone goes to the clipboard. A missing backend counts as a failed
        // copy.
        bool copied = engine->GetBackend() && engine->GetBackend()->SetClipboardText(text);
        showToastMessage(copied ? "Copied to the clipboard." : "Could not copy to the clipboard.");
        return;
    }
    platform::ShareOutcome outcome = platform::DesktopShare(*engine, PlayerPrefsData::DataFolder()).Share(text);
    // An error is only logged; the player gets the outcome's summary either way.
    if (!outcome.error.empty()) platform::LogWarning("share without a screenshot: " + outcome.error);
    showToastMessage(outcome.Summary());
}

platform::Node* NativeFunctionalityIntegration::SceneRoot() const {
    platform::Node* node = &GetNode();
    while (node->Parent()) node = node->Parent();
    return node;
}

void NativeFunctionalityIntegration::OpenWebView(const std::string& urlToLoad) {
    // Stops a showing that is still waiting before its view is closed, so two calls in quick
    // succession open only the second address.
    GetNode().StopRoutine(webViewRoutine_);
    CloseWebView();
    platform::Engine* engine = GetNode().GetEngine();
    if (!engine) return;
    platform::TemplateResult built = engine->Templates().Instantiate(WebViewTemplate);
    if (!built.ok()) {
        platform::LogError("cannot show the web view: " + built.error);
        return;
    }
    // Stays hidden until ShowWebView has written the address and placed the frame.
    built.node->SetActive(false);
    if (platform::Node* close = built.node->Find("Frame/Close")) {
        if (auto* button = close->GetComponent<platform::Button>()) button->SetOnClick([this] { CloseWebView(); });
    }
    // AddChild takes over the node, so from here on it is reached through the returned reference
    // and the NodeRef.
    platform::Node& webView = SceneRoot()->AddChild(std::move(built.node));
    webViewObject = platform::NodeRef(webView);
    webViewRoutine_ = GetNode().StartRoutine(ShowWebView(webViewObject, urlToLoad));
}

// Both parameters are taken by value: the coroutine outlives the call that starts it, and a
// reference to the caller's string could dangle after the first wait.
platform::Routine NativeFunctionalityIntegration::ShowWebView(platform::NodeRef webView, std::string urlToLoad) {
    co_await platform::Wait(WebViewLoadDelay);
    // The view may have been closed during the wait; the browser is then not opened either.
    platform::Node* view = webView.Get();
    if (!view || view->IsDestroying()) co_return;
    OpenInBrowser(urlToLoad);
    if (platform::Node* address = view->Find("Frame/Address")) {
        if (auto* text = address->GetComponent<platform::Text>()) text->SetText(urlToLoad);
    }
    WebViewFrame frame = WebViewFrame::ForScreen(static_cast<int>(platform::Stage::DesignWidth),
                                                 static_cast<int>(platform::Stage::DesignHeight));
    if (platform::Node* area = view->Find("Frame")) {
        area->Rect().anchor = {0, 1};
        area->Rect().pivot = {0, 1};
        // Anchor and pivot are both the top left corner and y grows upwards, so the distance from
        // the top is negated: a top of 40 becomes y = -40.
        area->Rect().position = {static_cast<double>(frame.left), -static_cast<double>(frame.top)};
        area->Rect().size = {static_cast<double>(frame.width), static_cast<double>(frame.height)};
    }
    view->SetActive(true);
}

void NativeFunctionalityIntegration::CloseWebView() {
    platform::Node* view = webViewObject.Get();
    // Forgotten before it is destroyed, so a repeated call finds no view and does nothing.
    webViewObject = platform::NodeRef();
    if (view) view->Destroy();
}

void NativeFunctionalityIntegration::OpenInBrowser(const std::string& address) {
    if (std::string error = opener_.Open(address); !error.empty()) {
        platform::LogWarning(error);
        showToastMessage(error);
    }
}

platform::DecodedImage NativeFunctionalityIntegration::ScalePickedImage(const platform::DecodedImage& image) {
    // Single precision, as the picker always scaled, so sizes round the same way.
    float factor = image.width >= PickedPictureMaxWidth
                       ? static_cast<float>(image.width) / static_cast<float>(PickedPictureMaxWidth)
                       : 1.0f;
    // Only the width is limited; the height is divided by the same factor and the casts drop
    // fractions. If the limit were 500, an image of 1000 by 601 would have factor 2 and become 500
    // by 300.
    int width = static_cast<int>(static_cast<float>(image.width) / factor);
    int height = static_cast<int>(static_cast<float>(image.height) / factor);
    // Covers narrower images and one exactly at the limit, whose factor is 1, and spares them the
    // resampling.
    if (width == image.width && height == image.height) return image;
    return platform::ScaleNearest(image, width, height);
}

void NativeFunctionalityIntegration::LoadImageFromGallary(PictureAction callBackMethod) {
    // The picker's callback reads this member when a photo is chosen, so a later call replaces the
    // action even for a picker that is already open.
    imagePickCallBackMethod = std::move(callBackMethod);
    platform::Engine* engine = GetNode().GetEngine();
    if (!engine) return;
    platform::NodeRef self(GetNode());
    platform::PhotoPicker::Open(
        *engine, platform::PictureFolders::Folders(),
        [self](platform::DecodedImage image) {
            platform::Node* node = self.Get();
            auto* native = node ? node->GetComponent<NativeFunctionalityIntegration>() : nullptr;
            if (!native || !native->imagePickCallBackMethod) return;
            platform::DecodedImage scaled = ScalePickedImage(image);
            native->imagePickCallBackMethod(
                platform::MakePicture("GalleryPhoto", scaled.width, scaled.height, std::move(scaled.rgba)));
        },
        nullptr);
}

void NativeFunctionalityIntegration::PlayVideoFromURL(const std::string&) {
    std::string video = CurrentSettings().howToVideoId;
    if (video.empty()) {
        showToastMessage("The how-to video is not available.");
        return;
    }
    // Encoding keeps the id a single query value: an "&" in it would otherwise begin another
    // parameter.
    OpenInBrowser(VideoAddress + platform::WebAddress::EncodeQueryValue(video));
}

void NativeFunctionalityIntegration::giveRatings() {
    ServiceSettings settings = CurrentSettings();
    platform::Engine* engine = GetNode().GetEngine();
    // The order matters: CanShowRateMyAppDialog is asked only once the setting allows the prompt
    // and there is an engine to show it.
    if (!settings.rateAppEnabled || !engine || !rateMyApp_.CanShowRateMyAppDialog()) return;
    std::string message;
    rateMyApp_.OnBeforeShowingRateMyAppDialog(message);
    platform::NodeRef self(GetNode());
    // Read now and copied into the callback, so the press opens this address even if the settings
    // change while the prompt is open.
    std::string review = settings.ReviewAddress();
    platform::ReviewPrompt::Show(*engine, message, [self, review] {
        platform::Node* node = self.Get();
        if (auto* native = node ? node->GetComponent<NativeFunctionalityIntegration>() : nullptr)
            native->OpenInBrowser(review);
    });
}
