/*
 * Awake runs the store reset first, then turns the image paths into node references and binds two
 * keys to ScaleImages, which starts a separate tween for each image that still exists. The reset
 * is static and needs only an open preferences store.
 */
#include "screens/TestScript.h"

#include "core/PlayerPrefsData.h"
#include "platform/Awaiters.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Tweens.h"

void TestScript::ResetStoreOnFirstRun() {
    if (!PlayerPrefsData::IsOpen()) return;
    platform::PrefsStore& store = PlayerPrefsData::Store();
    if (store.HasKey(FirstRunKey)) return;
    // The key is set after the deletion, which would otherwise remove it too and make the next
    // start wipe the store again.
    store.DeleteAll();
    store.SetInt(FirstRunKey, 1);
    std::string problem = store.Flush();
    if (!problem.empty()) platform::LogError("the first-run reset could not be stored: " + problem);
}

void TestScript::Awake() {
    ResetStoreOnFirstRun();
    for (const std::string& path : childImagePaths_) {
        if (platform::Node* image = GetNode().Find(path)) childImages.emplace_back(*image);
    }
    platform::InputSystem& input = GetNode().GetEngine()->Input();
    input.OnKey(GetNode().Id(), platform::Key::A, [this] { GetNode().StartRoutine(ScaleImages(0)); });
    input.OnKey(GetNode().Id(), platform::Key::S, [this] { GetNode().StartRoutine(ScaleImages(1)); });
}

platform::Routine TestScript::ScaleImages(double scale) {
    platform::Random& random = GetNode().GetEngine()->GetRandom();
    for (const platform::NodeRef& ref : childImages) {
        if (platform::Node* image = ref.Get())
            platform::ScaleTo(*image, {scale, scale}, random.Range(minSpeed, maxSpeed));
    }
    // The tweens are not awaited: the routine ends after StepPause, however long the random
    // scaling times are.
    co_await platform::Wait(StepPause);
}
