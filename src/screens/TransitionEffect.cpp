/*
 * Paints a set of images opaque white, holds them, then fades each over its own random time. Awake
 * keeps only nodes that have an Image, and Flash relies on this when it uses the component without
 * a check. The isShowingAnimation flag stays set until the last wait ends.
 */
#include "screens/TransitionEffect.h"

#include "platform/Awaiters.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Tweens.h"

TransitionEffect* TransitionEffect::instance = nullptr;

void TransitionEffect::Awake() {
    instance = this;
    for (const std::string& path : childTransformPaths_) {
        platform::Node* image = GetNode().Find(path);
        if (!image || !image->GetComponent<platform::Image>()) {
            platform::LogError(GetNode().Path() + ": the flash finds no image at \"" + path + "\"");
            continue;
        }
        childTransforms.emplace_back(*image);
    }
}

void TransitionEffect::Start() {
    if (playOnShow_) ShowAnimation();
}

void TransitionEffect::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void TransitionEffect::ShowAnimation() {
    if (isShowingAnimation) return;
    GetNode().StartRoutine(Flash());
}

platform::Routine TransitionEffect::Flash() {
    isShowingAnimation = true;
    for (const platform::NodeRef& ref : childTransforms) {
        // Full alpha also undoes the fade to 0 of an earlier flash, so the same images can be used
        // again.
        if (platform::Node* image = ref.Get()) image->GetComponent<platform::Image>()->SetColor({1, 1, 1, 1});
    }
    co_await platform::Wait(WhiteSeconds);
    platform::Random& random = GetNode().GetEngine()->GetRandom();
    for (const platform::NodeRef& ref : childTransforms) {
        if (platform::Node* image = ref.Get())
            platform::FadeTo(*image, 0, random.Range(MinimumFadeSeconds, MaximumFadeSeconds));
    }
    // This wait equals the longest possible fade, so no fade should outlast the flag: 0.5 s white
    // plus 1.0 s gives 1.5 s in all.
    co_await platform::Wait(FadeSeconds);
    isShowingAnimation = false;
}
