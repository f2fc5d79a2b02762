/*
 * Sends a click to the button's own handler or, without one, up the node chain, and reports
 * whether anyone took it.
 */
#include "platform/Button.h"

#include "platform/ButtonListener.h"
#include "platform/Log.h"
#include "platform/Node.h"

namespace platform {

bool Button::Click() {
    if (!interactable_) return false;
    if (onClick_) {
        auto handler = onClick_;  // the handler may destroy this button
        handler();
        return true;
    }
    // The walk starts at the button's own node, so a listener there wins over one on a parent.
    for (Node* node = &GetNode(); node; node = node->Parent()) {
        for (const auto& component : node->Components()) {
            if (auto* listener = dynamic_cast<ButtonListener*>(component.get())) {
                listener->OnClickOnButton(eventName_);
                return true;
            }
        }
    }
    LogWarning("button " + GetNode().Path() + " (\"" + eventName_ + "\") has no listener");
    return false;
}

}  // namespace platform
