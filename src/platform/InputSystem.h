#pragma once

#include "platform/Geometry.h"
#include "platform/Node.h"
#include "platform/Scheduler.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Stage;
class InputField;

// Keys the game listens to. Back is the device's back key (Escape, or Backspace outside a text field).
enum class Key { Back, Enter, Tab, A, S };

// Turns pointer, key and text events (from the window, or from the automation driver) into taps on the
// current scene's buttons, toggles, fields and scroll views, and tells subscribers about board taps and keys.
class InputSystem {
public:
    explicit InputSystem(Stage& stage) : stage_(stage) {}

    void PointerDown(Vec2 designPoint);
    void PointerMove(Vec2 designPoint);
    void PointerUp(Vec2 designPoint);
    void Wheel(Vec2 designPoint, double distance);
    void KeyDown(Key key);
    // Backspace from a keyboard: edits the focused field, or acts as the back key.
    void BackspaceKey();
    void TextTyped(std::string_view text);

    // Every pointer press on the current scene, wherever it lands (the board's tap detection).
    void OnPointerDown(OwnerId owner, std::function<void(Vec2)> handler);
    void OnKey(OwnerId owner, Key key, std::function<void()> handler);
    void ForgetOwner(OwnerId owner);

    // The top-most tap target of the current scene under a point, or nullptr.
    Node* TapTargetAt(Vec2 designPoint) const;
    InputField* FocusedField() const;
    void Focus(InputField* field);

    // A tap that has moved further than this is a drag: it scrolls and presses nothing.
    static constexpr double DragThreshold = 24;

private:
    struct PointerSubscription {
        std::uint64_t id;
        OwnerId owner;
        std::function<void(Vec2)> handler;
    };
    struct KeySubscription {
        std::uint64_t id;
        OwnerId owner;
        Key key;
        std::function<void()> handler;
    };

    void Release(Vec2 designPoint, bool complete);
    template <typename Subscription, typename Call>
    static void Notify(const std::vector<Subscription>& live, Call call);

    Stage& stage_;
    NodeRef pressed_;
    NodeRef dragging_;
    NodeRef focused_;
    Vec2 pressPoint_;
    Vec2 lastPoint_;
    bool dragged_ = false;
    std::vector<PointerSubscription> pointerSubscriptions_;
    std::vector<KeySubscription> keySubscriptions_;
    std::uint64_t nextSubscription_ = 1;
};

}  // namespace platform
