/*
 * Owns the scene roots in load order, with the current scene last, and an overlay made on first
 * use. Timed removals run as scheduler routines that end in the same end-of-frame removal as
 * immediate ones, and path lookups walk the overlay first and then the scenes from the newest
 * back.
 */
#include "platform/Stage.h"

#include "platform/Awaiters.h"
#include "platform/Scheduler.h"

#include <algorithm>

namespace platform {
namespace {

// Tries the node itself as the start of the path, then its children depth first. A node that
// matches `first` but has no `rest` below it does not end the search, so a later node of the same
// name can still match.
Node* FindFrom(const Node& node, std::string_view first, std::string_view rest) {
    if (node.Name() == first) {
        Node* found = rest.empty() ? const_cast<Node*>(&node) : node.Find(rest);
        if (found) return found;
    }
    for (const auto& child : node.Children()) {
        if (child->IsDestroying()) continue;
        if (Node* found = FindFrom(*child, first, rest)) return found;
    }
    return nullptr;
}

Routine RemoveLater(Stage& stage, NodeRef root, double seconds) {
    co_await Wait(seconds);
    // The NodeRef yields null if the scene went away during the wait. Zero seconds defers the
    // removal to the end of the frame, outside this routine.
    if (Node* scene = root.Get()) stage.RemoveSceneAfter(*scene, 0);
}

}  // namespace

Stage::~Stage() {
    // The waiting routines hold a reference to this stage, so they are stopped before anything is
    // torn down.
    for (RoutineId removal : pendingRemovals_) scheduler_.Stop(removal);
    RemoveAllScenes();
    overlay_.reset();
}

Node& Stage::Overlay() {
    if (!overlay_) {
        overlay_ = std::make_unique<Node>("Overlay", engine_);
        overlay_->Rect().size = {DesignWidth, DesignHeight};
        overlay_->WakeTree();
    }
    return *overlay_;
}

Node& Stage::AddScene(std::unique_ptr<Node> root) {
    root->Rect().size = {DesignWidth, DesignHeight};
    Node& added = *root;
    // Stored before it wakes, so code run by WakeTree already sees this scene as the current one.
    scenes_.push_back(std::move(root));
    added.WakeTree();
    return added;
}

void Stage::RemoveSceneAfter(Node& root, double seconds) {
    if (seconds <= 0) {
        scheduler_.AtEndOfFrame([this, target = NodeRef(root)] {
            if (Node* scene = target.Get()) Remove(scene);
        });
        return;
    }
    // The removal belongs to no node: the scene itself is what it removes.
    std::erase_if(pendingRemovals_, [this](RoutineId id) { return !scheduler_.IsRunning(id); });
    // The id is kept so that the destructor can stop the routine, as no node owns it.
    pendingRemovals_.push_back(scheduler_.Start(RemoveLater(*this, NodeRef(root), seconds), NoOwner));
}

void Stage::Remove(Node* root) {
    auto found = std::find_if(scenes_.begin(), scenes_.end(), [root](const auto& s) { return s.get() == root; });
    if (found == scenes_.end()) return;
    // Taken out of the list before it is destroyed, so code run by the node's destruction no
    // longer finds it in scenes_.
    std::unique_ptr<Node> removed = std::move(*found);
    scenes_.erase(found);
    removed.reset();
}

void Stage::RemoveAllScenes() {
    while (!scenes_.empty()) {
        std::unique_ptr<Node> last = std::move(scenes_.back());
        scenes_.pop_back();
        last.reset();
    }
}

Node* Stage::Find(std::string_view path) const {
    // "MainMenu/Buttons/online" splits into "MainMenu" and "Buttons/online"; without a slash the
    // whole path is `first` and `rest` is empty.
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (overlay_) {
        if (Node* found = FindFrom(*overlay_, first, rest)) return found;
    }
    for (auto scene = scenes_.rbegin(); scene != scenes_.rend(); ++scene) {
        if (Node* found = FindFrom(**scene, first, rest)) return found;
    }
    return nullptr;
}

}  // namespace platform
