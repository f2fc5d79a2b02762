/*
 * Builds a toast from its template, writes the message into it and hangs it on the stage's overlay
 * with a timed routine that destroys it. No pointer to the toast is kept: replacing it and reading
 * its text both find it again by node name.
 */
#include "platform/ToastOverlay.h"

#include "platform/Awaiters.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace platform {
namespace {

Routine RemoveAfter(Node& toast, double seconds) {
    co_await Wait(seconds);
    toast.Destroy();
}

}  // namespace

bool ToastOverlay::Show(Engine& engine, const std::string& message, double seconds) {
    // The old toast goes first, so a template that cannot be built leaves no toast on show.
    if (Node* old = Current(engine)) old->Destroy();
    TemplateResult built = engine.Templates().Instantiate(TemplateName);
    if (!built.ok()) {
        LogError("cannot show the toast \"" + message + "\": " + built.error);
        return false;
    }
    built.node->SetName(NodeName);
    if (Node* label = built.node->Find("Text")) {
        if (auto* text = label->GetComponent<Text>()) text->SetText(message);
    }
    Node& toast = engine.GetStage().Overlay().AddChild(std::move(built.node));
    toast.StartRoutine(RemoveAfter(toast, seconds));
    return true;
}

Node* ToastOverlay::Current(Engine& engine) {
    Node* overlay = engine.GetStage().OverlayIfAny();
    if (!overlay) return nullptr;
    for (const auto& child : overlay->Children()) {
        // A destroyed node may still be listed here under the same name; skipping it keeps a
        // replaced toast from being taken for the current one.
        if (child->Name() == NodeName && !child->IsDestroying()) return child.get();
    }
    return nullptr;
}

std::string ToastOverlay::CurrentText(Engine& engine) {
    Node* toast = Current(engine);
    Node* label = toast ? toast->Find("Text") : nullptr;
    Text* text = label ? label->GetComponent<Text>() : nullptr;
    return text ? text->GetText() : std::string();
}

}  // namespace platform
