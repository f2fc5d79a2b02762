#pragma once

#include "platform/Component.h"
#include "platform/ImageCodec.h"
#include "platform/Node.h"
#include "platform/Picture.h"
#include "platform/UrlOpener.h"
#include "services/ServiceSettings.h"
#include "wallet/RateMyAppAdvanced.h"

#include <functional>
#include <string>
#include <vector>

// The device's own features as the screens use them, on the desktop:
// - showToastMessage: a short toast above every scene.
// - ShareReferalCode / ShareRoomCode / ShareGameLink: the share text goes on the clipboard and a picture
//   of the screen into the data folder's "screenshots" folder; a toast says where.
// - OpenWebView / CloseWebView: the address opens in the system browser, and the WebView sub-screen
//   (with its bands free above and below) stands in the scene until closed; one at a time.
// - LoadImageFromGallary / ChoosePhotoFromGallary: the in-game photo picker; the chosen PNG or JPEG picture
//   reaches the action at most 400 pixels wide. A cancelled pick delivers nothing.
// - PlayVideoFromURL: the how-to video in the browser. giveRatings: the review prompt.
// Each scene carries one; SharedInstance finds it (or gives the current scene one):
//
//     NativeFunctionalityIntegration::SharedInstance()->showToastMessage("Copied");
class NativeFunctionalityIntegration : public platform::Component {
public:
    using PictureAction = std::function<void(platform::PictureRef)>;
    static constexpr const char* WritePermissionKey = "writeexternalpermission";
    static constexpr const char* WebViewTemplate = "screens/common/WebView";
    static constexpr double WebViewLoadDelay = 0.1;
    static constexpr int PickedPictureMaxWidth = 400;

    // The live one of the loaded scenes; nullptr only when no scene is loaded.
    static NativeFunctionalityIntegration* SharedInstance();

    void showToastMessage(const std::string& msg);
    void ShareReferalCode(const std::string& code);
    void ShareRoomCode(const std::string& roomCode);
    void ShareGameLink();
    void OpenWebView(const std::string& urlToLoad);
    void CloseWebView();
    void LoadImageFromGallary(PictureAction callBackMethod);
    void ChoosePhotoFromGallary(PictureAction callBackMethod) { LoadImageFromGallary(std::move(callBackMethod)); }
    void PlayVideoFromURL(const std::string& m_videoURL);
    void giveRatings();
    // An address in the device's own browser; an opener that cannot start says why in a toast.
    void OpenInBrowser(const std::string& address);

    // The picked image as it is handed on: at most 400 wide, in proportion, point-sampled.
    static platform::DecodedImage ScalePickedImage(const platform::DecodedImage& image);

    void Awake() override;
    void OnDestroy() override;

    std::vector<std::string> m_excludedOptions;
    platform::NodeRef webViewObject;
    PictureAction imagePickCallBackMethod;

private:
    static NativeFunctionalityIntegration* FindInScenes();
    void AskStoragePermissionOnce();
    void Share(const std::string& text);
    platform::Routine ShowWebView(platform::NodeRef webView, std::string urlToLoad);
    platform::Node* SceneRoot() const;
    ServiceSettings CurrentSettings() const;

    static NativeFunctionalityIntegration* _instance;
    RateMyAppAdvanced rateMyApp_;
    platform::UrlOpener opener_{CurrentSettings().browserProgram};
    platform::RoutineId webViewRoutine_ = 0;
};
