#pragma once

#include "platform/Node.h"
#include "platform/Scheduler.h"

#include <memory>
#include <vector>

namespace platform {

class Engine;
class Scheduler;

// The scenes on show, drawn in the order they were loaded. The newest is the current scene: it alone gets
// input. An old scene can stay a moment beside the new one before it goes.
class Stage {
public:
    Stage(Scheduler& scheduler, Engine* engine) : scheduler_(scheduler), engine_(engine) {}
    ~Stage();

    // Shows a scene root (sized to the design space) and wakes it.
    Node& AddScene(std::unique_ptr<Node> root);
    // Removes the scene after the given seconds (at the end of the current frame for zero).
    void RemoveSceneAfter(Node& root, double seconds);
    void RemoveAllScenes();

    Node* CurrentScene() const { return scenes_.empty() ? nullptr : scenes_.back().get(); }
    // A layer above every scene that outlives them: toasts and the engine's own pop-ups. It is drawn last
    // and asked first for taps.
    Node& Overlay();
    Node* OverlayIfAny() const { return overlay_.get(); }
    void RemoveOverlay() { overlay_.reset(); }
    const std::vector<std::unique_ptr<Node>>& Scenes() const { return scenes_; }
    // Finds a node by path in the scenes, newest first: the path may start at the scene root's name, or at
    // any node of a scene (the first one met in a depth-first walk), so "MainMenu/Buttons/online" reaches a
    // screen deep inside its layers.
    Node* Find(std::string_view path) const;

    static constexpr double DesignWidth = 1080;
    static constexpr double DesignHeight = 1920;

private:
    void Remove(Node* root);

    Scheduler& scheduler_;
    Engine* engine_;
    std::vector<std::unique_ptr<Node>> scenes_;
    std::unique_ptr<Node> overlay_;
    std::vector<RoutineId> pendingRemovals_;
};

}  // namespace platform
