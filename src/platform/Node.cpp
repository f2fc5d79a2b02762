/*
 * Builds the scene tree: each node owns its children and components, places itself in its parent's
 * rectangle, and hands routines and frame callbacks to the engine's scheduler under its own id. A
 * tree can be put together without an engine; joining a parent that has one passes it down, and
 * joining an awake parent wakes the components. Sizes, matrices and paths are worked out on demand
 * by walking up the parents, so no cached value can go stale. Work put off to the end of the frame
 * holds a NodeRef, which reads null once the node's destructor has begun.
 */
#include "platform/Node.h"

#include "platform/Engine.h"
#include "platform/Log.h"

#include <algorithm>
#include <atomic>

namespace platform {
namespace {

// Ids count up from 1, and the counter is atomic, so nodes made on different threads still get
// different ids.
OwnerId NextNodeId() {
    static std::atomic<OwnerId> next{1};
    return next++;
}

}  // namespace

Node::Node(std::string name, Engine* engine)
    : id_(NextNodeId()), name_(std::move(name)), engine_(engine), self_(std::make_shared<Node*>(this)) {}

// Emptying self_ comes first, so a NodeRef asked during the goodbyes below already answers null.
Node::~Node() {
    *self_ = nullptr;
    // Every component hears OnDestroy before any of them is freed, so one may still reach another
    // of the same node here.
    for (auto& component : components_) component->OnDestroy();
    // Children go first, so that a parent's components still exist while theirs say goodbye.
    children_.clear();
    components_.clear();
    if (engine_) engine_->ForgetOwner(id_);
}

Node& Node::AddChild(std::unique_ptr<Node> child) {
    // Taken before the move below, which leaves `child` empty.
    Node& added = *child;
    if (added.parent_) LogError("Node::AddChild: " + added.Path() + " already has a parent");
    added.parent_ = this;
    // Must come before WakeTree, which can schedule Start only on a node that has an engine.
    if (!added.engine_ && engine_) added.SetEngineOfTree(engine_);
    children_.push_back(std::move(child));
    if (awake_) added.WakeTree();
    return added;
}

Node& Node::CreateChild(std::string name) { return AddChild(std::make_unique<Node>(std::move(name), engine_)); }

// Hands ownership to the caller, so dropping the result destroys the subtree. Gives nullptr when
// `child` is not a direct child of this node.
std::unique_ptr<Node> Node::RemoveChild(Node& child) {
    auto found = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (found == children_.end()) return nullptr;
    std::unique_ptr<Node> removed = std::move(*found);
    children_.erase(found);
    removed->parent_ = nullptr;
    return removed;
}

// A node without a parent answers 0, the same as a first child.
std::size_t Node::SiblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return i;
    }
    return 0;
}

void Node::SetAsLastSibling() {
    if (!parent_) return;
    // RemoveChild clears parent_, so the parent is remembered here and put back after the move.
    // The returned owner keeps this node alive in between.
    Node* parent = parent_;
    parent->children_.push_back(parent->RemoveChild(*this));
    parent_ = parent;
}

// An empty path gives this node itself, and empty steps are skipped, so "a//b" equals "a/b". There
// is no backtracking: if two children are called "a" and only the second holds "b", "a/b" gives
// nullptr.
Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (step.empty()) continue;
        const Node* next = nullptr;
        for (const auto& child : current->children_) {
            if (child->name_ == step) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Node*>(current);
}

std::string Node::Path() const {
    if (!parent_) return name_;
    return parent_->Path() + "/" + name_;
}

bool Node::IsActiveInHierarchy() const {
    for (const Node* node = this; node; node = node->parent_) {
        if (!node->active_) return false;
    }
    return true;
}

void Node::Destroy() {
    if (destroying_) return;
    destroying_ = true;
    // Its routines stop now, so nothing it started runs in the rest of this frame either.
    StopAllRoutines();
    // The parent may be destroyed earlier in the same frame and take this node along, so the
    // callback holds a NodeRef and not `this`.
    auto removeFromParent = [self = NodeRef(*this)] {
        Node* node = self.Get();
        if (!node) return;
        if (node->parent_) {
            node->parent_->RemoveChild(*node);  // the returned owner goes out of scope: destroyed here
        }
    };
    // A node without a parent is only marked and has its routines stopped; whoever owns it must
    // free it.
    if (engine_ && parent_) {
        engine_->GetScheduler().AtEndOfFrame(removeFromParent);
    } else if (parent_) {
        removeFromParent();
    }
}

Vec2 Node::Size() const {
    if (rect_.fillParent && parent_) return parent_->Size();
    return rect_.size;
}

Affine Node::LocalMatrix() const {
    Vec2 placement = rect_.position;
    if (parent_ && !rect_.fillParent) {
        // Distance from the parent's pivot to the anchor. With a 200x100 parent, pivot (0.5, 0.5)
        // and anchor (1, 0.5), it is (0.5, 0) * (200, 100) = (100, 0).
        placement = placement + (rect_.anchor - parent_->rect_.pivot) * parent_->Size();
    } else if (parent_) {
        placement = placement + (Vec2{0.5, 0.5} - parent_->rect_.pivot) * parent_->Size();
    }
    Affine placed = Affine::Translation(placement);
    if (rect_.rotation != 0) placed = placed * Affine::Rotation(rect_.rotation);
    // The right-hand factor applies first: the node is scaled, then rotated, then moved, so its
    // position is not affected by its own scale.
    return placed * Affine::Scale({rect_.scale.x * flipFactor_, rect_.scale.y});
}

Affine Node::WorldMatrix() const {
    Affine local = LocalMatrix();
    return parent_ ? parent_->WorldMatrix() * local : local;
}

bool Node::Contains(Vec2 worldPoint) const {
    // Brings the point into the node's own space, where the pivot is the origin, so rotation and
    // scale need no further care.
    Vec2 local = WorldMatrix().Inverse().Apply(worldPoint);
    Vec2 size = Size();
    Vec2 pivot = rect_.fillParent ? Vec2{0.5, 0.5} : rect_.pivot;
    // For a 100x40 node with a central pivot, the corners are (-50, -20) and (50, 20); points on
    // the edge count as inside.
    Vec2 lower = size * pivot * -1.0;
    Vec2 upper = lower + size;
    return local.x >= lower.x && local.x <= upper.x && local.y >= lower.y && local.y <= upper.y;
}

void Node::Attach(std::unique_ptr<Component> component) {
    Component& added = *component;
    added.node_ = this;
    components_.push_back(std::move(component));
    // On a sleeping node the component just waits; WakeTree wakes it later.
    if (!awake_) return;
    added.Awake();
    if (engine_) {
        // The reference stays good while the node lives, because the vector holds pointers and
        // components are freed only with the node.
        engine_->GetScheduler().AtEndOfFrame([self = NodeRef(*this), &added] {
            if (self.Get()) added.Start();
        });
    }
}

void Node::WakeTree() {
    if (!awake_) {
        // Set before the loop, so that Attach wakes a component added by an Awake and the loop
        // need not.
        awake_ = true;
        // Components added by an Awake are woken by Attach itself.
        std::size_t existing = components_.size();
        // Goes by index because an Awake may add components and make the vector reallocate.
        for (std::size_t i = 0; i < existing; ++i) {
            Component& component = *components_[i];
            component.Awake();
            if (engine_) {
                engine_->GetScheduler().AtEndOfFrame([self = NodeRef(*this), &component] {
                    if (self.Get()) component.Start();
                });
            }
        }
    }
    // Runs even if this node was awake already, so sleeping nodes further down are reached. The
    // size is read again each round to take in children added meanwhile.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->WakeTree();
}

void Node::SetEngineOfTree(Engine* engine) {
    engine_ = engine;
    for (auto& child : children_) {
        // A child with an engine keeps it, and its subtree is not entered.
        if (!child->engine_) child->SetEngineOfTree(engine);
    }
}

Scheduler* Node::GetScheduler() const { return engine_ ? &engine_->GetScheduler() : nullptr; }

RoutineId Node::StartRoutine(Routine routine) {
    Scheduler* scheduler = GetScheduler();
    if (!scheduler) {
        LogError("Node::StartRoutine: " + Path() + " is not part of a running scene");
        return 0;
    }
    // Keeps new routines from slipping in after Destroy has stopped the old ones; 0 means nothing
    // was started.
    if (destroying_) return 0;
    return scheduler->Start(std::move(routine), id_);
}

void Node::StopRoutine(RoutineId routine) {
    if (Scheduler* scheduler = GetScheduler()) scheduler->Stop(routine);
}

void Node::StopAllRoutines() {
    if (Scheduler* scheduler = GetScheduler()) scheduler->StopAllOwnedBy(id_);
}

CallbackId Node::AddFrameCallback(std::function<void(double)> callback) {
    Scheduler* scheduler = GetScheduler();
    if (!scheduler) return 0;
    return scheduler->AddFrameCallback(id_, std::move(callback));
}

void Node::RemoveFrameCallback(CallbackId callback) {
    if (Scheduler* scheduler = GetScheduler()) scheduler->RemoveFrameCallback(callback);
}

}  // namespace platform
