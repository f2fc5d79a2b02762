#pragma once

#include <string>

namespace platform {

class Engine;
class Node;

// Short messages drawn above every scene, as a phone's toasts: one at a time (a new one replaces the one
// on show), gone after a moment, never in the way of a tap. They live on the stage's overlay, so a toast
// outlasts the scene change that may follow it.
class ToastOverlay {
public:
    static constexpr const char* TemplateName = "screens/common/Toast";
    static constexpr const char* NodeName = "Toast";
    static constexpr double ShortSeconds = 2.0;

    // False when the toast template cannot be built (logged, with the message).
    static bool Show(Engine& engine, const std::string& message, double seconds = ShortSeconds);
    // The toast on show, or nullptr.
    static Node* Current(Engine& engine);
    // Its text; empty when none shows.
    static std::string CurrentText(Engine& engine);
};

}  // namespace platform
