/*
 * Builds the prompt from its template, hangs it on the stage's overlay and handles its two
 * buttons. Show returns null if it adds nothing.
 */
#include "platform/ReviewPrompt.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace platform {

ReviewPrompt* ReviewPrompt::Show(Engine& engine, const std::string& message, std::function<void()> rate) {
    Node& overlay = engine.GetStage().Overlay();
    // A prompt that is still being destroyed does not block a new one.
    if (Node* open = overlay.Find(NodeName); open && !open->IsDestroying()) return nullptr;
    TemplateResult built = engine.Templates().Instantiate(TemplateName);
    if (!built.ok()) {
        LogError("cannot show the review prompt: " + built.error);
        return nullptr;
    }
    built.node->SetName(NodeName);
    if (Node* label = built.node->Find("Panel/Message")) {
        if (auto* text = label->GetComponent<Text>()) text->SetText(message);
    }
    // The reference is taken before built.node is moved into the overlay.
    auto& prompt = built.node->AddComponent<ReviewPrompt>(std::move(rate));
    overlay.AddChild(std::move(built.node));
    return &prompt;
}

void ReviewPrompt::OnClickOnButton(const std::string& eventName) {
    if (eventName != "rate" && eventName != "later") {
        LogError("UnHandlled Event found in ReviewPrompt: " + eventName);
        return;
    }
    // rate_ is read after Destroy(), so this component must outlive that call.
    GetNode().Destroy();
    if (eventName == "rate" && rate_) rate_();
}

}  // namespace platform
