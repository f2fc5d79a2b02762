/*
 * Tests the wallet's native helpers: the share texts, the web view band, the scaling of picked
 * pictures, and the component reached through SharedInstance(). The first three are plain tests
 * that call static functions with fixed numbers and strings. The others use the WalletFixture:
 * they call the component, let engine time pass with Run() or RunUntil() where the effect needs
 * it, then read the node tree, the toast, the clipboard, the preferences or the opened addresses.
 * Toasts, web views and pickers follow one rule here: a new one replaces the one before it.
 */
#include "WalletFixture.h"
#include "core/GameConstant.h"
#include "platform/Button.h"
#include "platform/ImageCodec.h"
#include "platform/InputField.h"
#include "platform/PhotoPicker.h"
#include "platform/ReviewPrompt.h"
#include "platform/Text.h"
#include "platform/ToastOverlay.h"
#include "wallet/ShareTexts.h"
#include "wallet/WebViewFrame.h"

#include <cstdlib>

namespace {

using NativeFunctionalityIntegrationTest = WalletFixture;

// Looks at direct children only and skips nodes already marked for destruction. Without that check
// a replaced toast, web view or picker could still be counted while it waits to be removed.
std::size_t LiveChildrenNamed(const platform::Node& parent, const std::string& name) {
    return static_cast<std::size_t>(
        std::count_if(parent.Children().begin(), parent.Children().end(),
                      [&](const auto& child) { return child->Name() == name && !child->IsDestroying(); }));
}

TEST(ShareTextsTest, TheThreeTextsEndWithThePortal) {
    const std::string portal = "https://quilla.example";
    // Of the three texts only this one has a line break: the code follows the portal on a second
    // line.
    EXPECT_EQ(ShareTexts::Referral(portal, "ABC123"),
              "Get the Quilla Ludo application to play with your friends and family! Please install "
              "fromhttps://quilla.example\n"
              "Use my referal code: ABC123.");
    EXPECT_EQ(ShareTexts::RoomInvitation(portal),
              "I want to play Quilla Ludo with you! Please install from https://quilla.example");
    EXPECT_EQ(ShareTexts::GameLink(portal),
              "Download the Quilla Ludo Application From Quilla Ludo website https://quilla.example");
}

TEST(WebViewFrameTest, BandsAboveAndBelowInWholePixels) {
    struct Case {
        int width, height, top, frameHeight;
    };
    // On the 1920 high screen the frame starts at 199 and is 1420 tall, which leaves 1920 - 199 -
    // 1420 = 301 pixels below it. All three sizes have the same 9 by 16 shape, so both bands grow
    // with the height.
    for (Case c : {Case{1080, 1920, 199, 1420}, Case{720, 1280, 133, 946}, Case{1440, 2560, 266, 1893}}) {
        WebViewFrame frame = WebViewFrame::ForScreen(c.width, c.height);
        EXPECT_EQ(frame.left, 0);
        EXPECT_EQ(frame.top, c.top) << c.height;
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.height, c.frameHeight) << c.height;
    }
}

TEST(PickedImageTest, WideImagesAreBroughtDownToFourHundredWide) {
    struct Case {
        int width, height, expectedWidth, expectedHeight;
    };
    // Only the width is limited: 300x500 stays as it is although it is taller than 400, and
    // 400x400 sits exactly on the limit. 1000x333 shrinks by 0.4, and 333 * 0.4 = 133.2 becomes
    // 133.
    for (Case c : {Case{1200, 900, 400, 300}, Case{300, 500, 300, 500}, Case{400, 400, 400, 400},
                   Case{1000, 333, 400, 133}, Case{4000, 3000, 400, 300}}) {
        platform::DecodedImage image{c.width, c.height,
                                     std::vector<std::uint8_t>(static_cast<std::size_t>(c.width) * c.height * 4, 7)};
        platform::DecodedImage scaled = NativeFunctionalityIntegration::ScalePickedImage(image);
        EXPECT_EQ(scaled.width, c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(scaled.height, c.expectedHeight) << c.width << "x" << c.height;
        // The buffer has to shrink with the dimensions, at four bytes a pixel; changed width and
        // height over the old pixels would fail here.
        EXPECT_EQ(scaled.rgba.size(), static_cast<std::size_t>(scaled.width) * scaled.height * 4);
    }
}

TEST_F(NativeFunctionalityIntegrationTest, SharedInstanceIsTheSceneOneOrOneTheSceneIsGiven) {
    NativeFunctionalityIntegration* given = NativeFunctionalityIntegration::SharedInstance();
    ASSERT_NE(given, nullptr);
    // The parent tells where an instance came from: one that was added hangs under the scene node,
    // while the match scene's sits on the scene node itself.
    EXPECT_EQ(given->GetNode().Parent(), &Scene());
    EXPECT_EQ(NativeFunctionalityIntegration::SharedInstance(), given);

    ASSERT_TRUE(manager->LoadScene(GameScenes::InGame));
    // The margin of 0.1 carries the run past OldSceneLifetime, so the next lookup is made after
    // the old scene's time is up.
    Run(GlobalGameManager::OldSceneLifetime + 0.1);
    NativeFunctionalityIntegration* carried = NativeFunctionalityIntegration::SharedInstance();
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(&carried->GetNode(), &Scene()) << "the match scene's template carries its own";
}

TEST_F(NativeFunctionalityIntegrationTest, ToastsShowOneAtATimeAndGoAfterAMoment) {
    NativeFunctionalityIntegration& native = *NativeFunctionalityIntegration::SharedInstance();
    native.showToastMessage("First");
    // No engine time passes between the two calls, so the second toast has to push out the first
    // rather than wait for it to end.
    native.showToastMessage("Enter a valid mobile number");
    EXPECT_EQ(platform::ToastOverlay::CurrentText(engine), "Enter a valid mobile number");
    Run(0.05);
    EXPECT_EQ(LiveChildrenNamed(*engine.GetStage().OverlayIfAny(), "Toast"), 1u);
    ASSERT_TRUE(manager->LoadScene(GameScenes::InGame));
    Run(1.0);
    EXPECT_EQ(platform::ToastOverlay::CurrentText(engine), "Enter a valid mobile number")
        << "a toast outlasts the scene change";
    // The toast is still there after 0.05 + 1.0 = 1.05 seconds of running and gone after another
    // 1.2, so its life must end between 1.05 and 2.25 seconds.
    Run(1.2);
    EXPECT_EQ(platform::ToastOverlay::Current(engine), nullptr);
}

TEST_F(NativeFunctionalityIntegrationTest, ShareCopiesTheTextAndSavesAPictureOfTheScreen) {
    // The portal is set before the first share, because the expected texts below are built from
    // this same value.
    GameConstant::GAME_PORTAL_URL = "http://127.0.0.1:3010";
    NativeFunctionalityIntegration& native = *NativeFunctionalityIntegration::SharedInstance();
    native.ShareReferalCode("ABC123");
    EXPECT_EQ(backend.ClipboardText(), ShareTexts::Referral("http://127.0.0.1:3010", "ABC123"));
    std::vector<std::filesystem::path> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "screenshots"))
        pictures.push_back(entry.path());
    // This has to be an ASSERT: pictures[0] is read next and would be out of range with an empty
    // folder.
    ASSERT_EQ(pictures.size(), 1u);
    std::optional<platform::DecodedImage> picture = platform::DecodeImageFile(pictures[0]);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 216);
    EXPECT_EQ(platform::ToastOverlay::CurrentText(engine),
              "Copied to the clipboard. Screenshot saved to " + pictures[0].string());

    native.ShareRoomCode("R-998");
    EXPECT_EQ(backend.ClipboardText(), ShareTexts::RoomInvitation("http://127.0.0.1:3010"));
    native.ShareGameLink();
    EXPECT_EQ(backend.ClipboardText(), ShareTexts::GameLink("http://127.0.0.1:3010"));
    // The three shares follow each other with no engine time between them, so a picture name taken
    // from engine time alone would repeat and overwrite a file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path() / "screenshots"),
                            std::filesystem::directory_iterator()),
              3)
        << "every share keeps its own picture";
}

TEST_F(NativeFunctionalityIntegrationTest, WebViewOpensTheBrowserAndStandsInTheSceneOneAtATime) {
    NativeFunctionalityIntegration& native = *NativeFunctionalityIntegration::SharedInstance();
    native.OpenWebView("https://127.0.0.1:9/pay/first");
    // Opened before the first view's delay of a tenth of a second has passed, so the first is
    // replaced while it is still waiting.
    native.OpenWebView("https://127.0.0.1:9/pay/order-1/u1/150/false");
    Run(0.02);
    ASSERT_EQ(LiveChildrenNamed(Scene(), "WebView"), 1u);
    platform::Node* view = native.webViewObject.Get();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsActiveSelf()) << "shown once loaded, a tenth of a second later";
    // Together with the 0.02 above this makes 0.14 seconds, just past the delay after which the
    // view becomes active.
    Run(0.12);
    EXPECT_TRUE(view->IsActiveSelf());
    const platform::RectTransform& frame = view->Find("Frame")->Rect();
    EXPECT_EQ(frame.position.x, 0);
    // WebViewFrame::ForScreen gives a top of 199 for 1080 by 1920. It appears negated here, as
    // downwards is negative in this rect.
    EXPECT_EQ(frame.position.y, -199);
    EXPECT_EQ(frame.size.x, 1080);
    EXPECT_EQ(frame.size.y, 1420);
    EXPECT_EQ(view->Find("Frame/Address")->GetComponent<platform::Text>()->GetText(),
              "https://127.0.0.1:9/pay/order-1/u1/150/false");
    EXPECT_EQ(OpenedAddresses(1), "https://127.0.0.1:9/pay/order-1/u1/150/false\n")
        << "the replaced one never reached the browser";

    view->Find("Frame/Close")->GetComponent<platform::Button>()->Click();
    Run(0.02);
    EXPECT_EQ(LiveChildrenNamed(Scene(), "WebView"), 0u);
    // The handle turns false by itself once the node is gone, so closing again right after must
    // cope with having no view.
    EXPECT_FALSE(native.webViewObject);
    native.CloseWebView();

    // The scheme decides: anything but http or https ends in a toast, which is read after 0.15
    // seconds, past the load delay.
    native.OpenWebView("file:///etc/passwd");
    Run(0.15);
    EXPECT_EQ(platform::ToastOverlay::CurrentText(engine), "Only web addresses (http or https) can be opened");
    native.CloseWebView();
}

TEST_F(NativeFunctionalityIntegrationTest, PickedPhotoReachesTheLastActionScaledAndOtherFilesAreRefused) {
    std::filesystem::path pictures = folder.Path() / "Pictures";
    std::filesystem::create_directories(pictures);
    std::vector<std::uint8_t> wide = platform::EncodePng({1200, 900, std::vector<std::uint8_t>(1200 * 900 * 4, 40)});
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the picker can read the file.
    std::ofstream(pictures / "wide.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(wide.data()), static_cast<std::streamsize>(wide.size()));
    // A picture's file ending over plain text: the picker lists it by name, and only reading its
    // content gets it refused.
    std::ofstream(pictures / "notes.png") << "not a picture";
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    ::setenv("HOME", folder.Path().c_str(), 1);

    // Both variables are set for the whole process. The first leads the picker to its folder, the
    // second is what the ~ in the typed path below stands for.
    NativeFunctionalityIntegration& native = *NativeFunctionalityIntegration::SharedInstance();
    int earlierCalls = 0;
    std::vector<platform::PictureRef> delivered;
    // The callbacks hold references to the two locals above. The first one must never run, because
    // the second pick takes its place.
    native.LoadImageFromGallary([&](platform::PictureRef) { ++earlierCalls; });
    native.ChoosePhotoFromGallary([&](platform::PictureRef picture) { delivered.push_back(std::move(picture)); });
    Run(0.02);
    platform::Node* pickerNode = Overlay("PhotoPicker");
    ASSERT_NE(pickerNode, nullptr);
    EXPECT_EQ(LiveChildrenNamed(*engine.GetStage().OverlayIfAny(), "PhotoPicker"), 1u)
        << "a new pick replaces the open picker";
    auto* picker = pickerNode->GetComponent<platform::PhotoPicker>();
    // The list is compared in order, so the files have to come sorted by name whatever order the
    // folder yields them in.
    EXPECT_EQ(picker->Files(), (std::vector<std::filesystem::path>{pictures / "notes.png", pictures / "wide.png"}));
    EXPECT_EQ(pickerNode->Find("Panel/List/Content")->ChildCount(), 2u);

    picker->Choose(pictures / "notes.png");
    // Reading goes on after Choose() returns; the toast is meaningful only once IsReading() has
    // turned false.
    ASSERT_TRUE(RunUntil([&] { return !picker->IsReading(); }));
    EXPECT_EQ(platform::ToastOverlay::CurrentText(engine),
              "Only PNG and JPEG pictures can be chosen: notes.png is neither");
    EXPECT_NE(Overlay("PhotoPicker"), nullptr) << "the picker stays for another choice";

    // The second way to choose: a typed path and the Open button instead of Choose(). It has to
    // end in the same delivery.
    pickerNode->Find("Panel/Path")->GetComponent<platform::InputField>()->SetText("~/Pictures/wide.png");
    pickerNode->Find("Panel/Open")->GetComponent<platform::Button>()->Click();
    ASSERT_TRUE(RunUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ(earlierCalls, 0);
    ASSERT_NE(delivered[0], nullptr);
    // 1200x900 is wider than 400, so it arrives scaled by a third: 400x300.
    EXPECT_EQ(delivered[0]->width, 400);
    EXPECT_EQ(delivered[0]->height, 300);
    Run(0.02);
    EXPECT_EQ(Overlay("PhotoPicker"), nullptr);

    native.LoadImageFromGallary([&](platform::PictureRef picture) { delivered.push_back(std::move(picture)); });
    Run(0.02);
    Overlay("PhotoPicker")->Find("Panel/Cancel")->GetComponent<platform::Button>()->Click();
    Run(0.1);
    // The one entry is the earlier picture. A cancelled pick does not call its action at all, not
    // even with a null picture.
    EXPECT_EQ(delivered.size(), 1u) << "a cancelled pick delivers nothing";
    EXPECT_EQ(Overlay("PhotoPicker"), nullptr);
}

TEST_F(NativeFunctionalityIntegrationTest, StoragePermissionIsAskedOnceAnInstallation) {
    // Called for its side effect: bringing the component into the scene stores the value checked
    // next.
    NativeFunctionalityIntegration::SharedInstance();
    platform::PrefsStore& store = PlayerPrefsData::Store();
    EXPECT_EQ(store.GetInt("writeexternalpermission"), 2);
    // The value must already be flushed, so it is not lost if the program ends abruptly.
    EXPECT_FALSE(store.HasUnflushedWrites());
    // 5 differs from the 2 stored on a first run, so a second component that asked again would
    // overwrite it visibly.
    store.SetInt("writeexternalpermission", 5);
    Scene().CreateChild("Second").AddComponent<NativeFunctionalityIntegration>();
    EXPECT_EQ(store.GetInt("writeexternalpermission"), 5)
        << "the question is never asked again, whatever the answer was";
    store.DeleteAll();
    // The stored key is the whole memory of having asked. With it deleted, the next component
    // behaves as on a new installation.
    Scene().CreateChild("AfterReset").AddComponent<NativeFunctionalityIntegration>();
    EXPECT_EQ(store.GetInt("writeexternalpermission"), 2);
}

TEST_F(NativeFunctionalityIntegrationTest, RatingPromptAndHowToVideoGoToTheBrowser) {
    NativeFunctionalityIntegration& native = *NativeFunctionalityIntegration::SharedInstance();
    native.giveRatings();
    platform::Node* prompt = Overlay("ReviewPrompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->Find("Panel/Message")->GetComponent<platform::Text>()->GetText(), "My own localised message");
    prompt->Find("Panel/Rate")->GetComponent<platform::Button>()->Click();
    Run(0.02);
    EXPECT_EQ(Overlay("ReviewPrompt"), nullptr);
    // Each address opens in a process of its own: the first must be there before the second starts.
    EXPECT_EQ(OpenedAddresses(1), "https://127.0.0.1:9/review\n");
    // The argument has no influence on the address; the next test shows that the video depends on
    // settings.howToVideoId.
    native.PlayVideoFromURL("ignored");
    EXPECT_EQ(OpenedAddresses(2), "https://127.0.0.1:9/review\nhttps://www.youtube.com/watch?v=abc123\n");
}

TEST_F(NativeFunctionalityIntegrationTest, WithoutTheirSettingsRatingAndVideoDoNothingButSaySo) {
    settings.rateAppEnabled = false;
    settings.howToVideoId.clear();
    // WebServices is built anew after both settings are changed, so it already meets the changed
    // values when it is constructed.
    web = std::make_unique<WebServices>(engine, settings, std::make_unique<Unreachable>(), folder.Path());
    NativeFunctionalityIntegration& native = *NativeFunctionalityIntegration::SharedInstance();
    native.giveRatings();
    EXPECT_EQ(Overlay("ReviewPrompt"), nullptr);
    native.PlayVideoFromURL("ignored");
    EXPECT_EQ(platform::ToastOverlay::CurrentText(engine), "The how-to video is not available.");
    EXPECT_FALSE(std::filesystem::exists(Opened()));
}

}  // namespace
