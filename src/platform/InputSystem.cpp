/*
 * Turns raw pointer, key and text events into taps, scrolling, focus changes and calls to
 * subscribers. A press records its target and the nearest scroll view around it; moving past the
 * threshold turns the press into a scroll, and the release completes a tap only if that did not
 * happen. The nodes involved are held as NodeRef and looked up again at each event, since handlers
 * that run in between may change the scene. Enter, Backspace and typed text go to the focused
 * field first.
 */
#include "platform/InputSystem.h"

#include "platform/Button.h"
#include "platform/DrawList.h"
#include "platform/InputField.h"
#include "platform/ScrollView.h"
#include "platform/Stage.h"
#include "platform/Toggle.h"

#include <algorithm>

namespace platform {
namespace {

bool IsTapTarget(const Node& node) {
    return std::any_of(node.Components().begin(), node.Components().end(),
                       [](const auto& component) { return component->IsTapTarget(); });
}

}  // namespace

// Calls the subscriptions present when the event came, skipping any that an earlier handler removed (its
// owner destroyed); handlers may subscribe anew, for the next event.
template <typename Subscription, typename Call>
void InputSystem::Notify(const std::vector<Subscription>& live, Call call) {
    // Ids are collected before the first call because a handler may add or remove subscriptions,
    // which would invalidate iterators into the live vector.
    std::vector<std::uint64_t> ids;
    for (const auto& subscription : live) ids.push_back(subscription.id);
    for (std::uint64_t id : ids) {
        auto found = std::find_if(live.begin(), live.end(), [id](const auto& s) { return s.id == id; });
        if (found == live.end()) continue;
        Subscription copy = *found;  // the handler may remove its own subscription
        call(copy);
    }
}

Node* InputSystem::TapTargetAt(Vec2 point) const {
    // The overlay is searched before the scene, so a target in it wins over anything beneath.
    for (Node* root : {stage_.OverlayIfAny(), stage_.CurrentScene()}) {
        if (!root) continue;
        std::vector<DrawEntry> list = BuildDrawList(*root);
        // Walked backwards, so of two overlapping targets the one later in the draw list is found.
        for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
            Node& node = *entry->node;
            if (node.IsDestroying() || !IsTapTarget(node)) continue;
            // A target scrolled out of its clip area cannot be hit, even where its own bounds
            // contain the point.
            if (entry->clip && !entry->clip->Contains(point)) continue;
            if (node.Contains(point)) return &node;
        }
    }
    return nullptr;
}

InputField* InputSystem::FocusedField() const {
    Node* node = focused_.Get();
    return node ? node->GetComponent<InputField>() : nullptr;
}

void InputSystem::Focus(InputField* field) {
    InputField* current = FocusedField();
    if (current == field) return;
    // The new focus is recorded before the old field ends its edit, so an end-edit handler that
    // asks for the focused field gets the new one.
    focused_ = field ? NodeRef(field->GetNode()) : NodeRef();
    if (current) current->EndEdit();
    if (field) field->SetFocused(true);
}

void InputSystem::PointerDown(Vec2 point) {
    pressPoint_ = lastPoint_ = point;
    dragged_ = false;
    Node* target = TapTargetAt(point);
    pressed_ = target ? NodeRef(*target) : NodeRef();
    dragging_ = NodeRef();
    // The walk starts at the target itself and stops at the innermost scroll view. A press that
    // hits no target leaves nothing to drag.
    for (Node* node = target; node; node = node->Parent()) {
        if (node->GetComponent<ScrollView>()) {
            dragging_ = NodeRef(*node);
            break;
        }
    }
    if (target) {
        if (auto* button = target->GetComponent<Button>()) button->SetPressed(true);
    }
    Notify(pointerSubscriptions_, [point](const PointerSubscription& s) { s.handler(point); });
}

void InputSystem::PointerMove(Vec2 point) {
    Node* dragging = dragging_.Get();
    if (!dragging) return;
    // Moves below the threshold leave lastPoint_ at the press, so the first scroll makes up the
    // whole distance: pressed at y 100, a move to 110 is ignored and one to 130 scrolls a vertical
    // view by 30.
    if (!dragged_ && Distance(point, pressPoint_) < DragThreshold) return;
    if (!dragged_) {
        dragged_ = true;
        if (Node* pressed = pressed_.Get()) {
            if (auto* button = pressed->GetComponent<Button>()) button->SetPressed(false);
        }
    }
    auto* view = dragging->GetComponent<ScrollView>();
    view->ScrollBy(view->IsVertical() ? point.y - lastPoint_.y : lastPoint_.x - point.x);
    lastPoint_ = point;
}

void InputSystem::PointerUp(Vec2 point) { Release(point, !dragged_); }

void InputSystem::Release(Vec2 point, bool complete) {
    // The press is cleared before any handler runs, so a handler does not meet a press that is
    // already over.
    Node* pressed = pressed_.Get();
    pressed_ = NodeRef();
    dragging_ = NodeRef();
    if (!pressed) {
        if (complete) Focus(nullptr);
        return;
    }
    auto* button = pressed->GetComponent<Button>();
    if (button) button->SetPressed(false);
    // A release outside the target, or on one that has become inactive, ends here and leaves the
    // focus as it was.
    if (!complete || !pressed->Contains(point) || !pressed->IsActiveInHierarchy()) return;
    auto* field = pressed->GetComponent<InputField>();
    // Focus moves before the click, so a field being edited reports its final text before the
    // button's handler runs.
    Focus(field && field->IsInteractable() ? field : nullptr);
    if (auto* toggle = pressed->GetComponent<Toggle>()) {
        toggle->Press();
    } else if (button) {
        button->Click();
    }
}

void InputSystem::Wheel(Vec2 point, double distance) {
    // Only the innermost scroll view around the target under the pointer scrolls; outer ones do
    // not.
    for (Node* node = TapTargetAt(point); node; node = node->Parent()) {
        if (auto* view = node->GetComponent<ScrollView>()) {
            view->ScrollBy(distance);
            return;
        }
    }
}

void InputSystem::KeyDown(Key key) {
    if (key == Key::Enter) {
        // Enter is used up by ending the edit; subscribers hear it only when no field has focus.
        if (FocusedField()) {
            Focus(nullptr);
            return;
        }
    }
    Notify(keySubscriptions_, [key](const KeySubscription& s) {
        if (s.key == key) s.handler();
    });
}

void InputSystem::BackspaceKey() {
    // A focused field takes Backspace even when it is empty, so deleting past the start does not
    // act as the back key.
    if (InputField* field = FocusedField()) {
        field->Backspace();
        return;
    }
    KeyDown(Key::Back);
}

void InputSystem::TextTyped(std::string_view text) {
    if (InputField* field = FocusedField()) field->Type(text);
}

void InputSystem::OnPointerDown(OwnerId owner, std::function<void(Vec2)> handler) {
    // Both lists draw ids from one rising counter and none is reused, so Notify cannot mistake a
    // new subscription for a removed one.
    pointerSubscriptions_.push_back(PointerSubscription{nextSubscription_++, owner, std::move(handler)});
}

void InputSystem::OnKey(OwnerId owner, Key key, std::function<void()> handler) {
    keySubscriptions_.push_back(KeySubscription{nextSubscription_++, owner, key, std::move(handler)});
}

void InputSystem::ForgetOwner(OwnerId owner) {
    std::erase_if(pointerSubscriptions_, [owner](const auto& s) { return s.owner == owner; });
    std::erase_if(keySubscriptions_, [owner](const auto& s) { return s.owner == owner; });
}

}  // namespace platform
