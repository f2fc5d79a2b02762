#pragma once

#include "platform/Component.h"
#include "platform/Geometry.h"
#include "platform/Routine.h"
#include "platform/Scheduler.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

class Engine;

// Where a node sits in its parent's rectangle, in design pixels with y upwards. The anchor is a point of the
// parent's rectangle (0..1 each way), the pivot a point of this node's own rectangle; position offsets the
// pivot from the anchor. A node that fills its parent takes the parent's size and sits at its centre.
struct RectTransform {
    Vec2 anchor{0.5, 0.5};
    Vec2 pivot{0.5, 0.5};
    Vec2 position;
    Vec2 size;
    Vec2 scale{1, 1};
    double rotation = 0;  // degrees, counter-clockwise
    bool fillParent = false;
};

// A named element of the scene tree. It owns its children and components; routines, frame callbacks,
// tweens and input subscriptions made through it are its own too and end when it is destroyed.
class Node {
public:
    explicit Node(std::string name, Engine* engine = nullptr);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    OwnerId Id() const { return id_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Engine* GetEngine() const { return engine_; }

    Node* Parent() const { return parent_; }
    Node& AddChild(std::unique_ptr<Node> child);
    Node& CreateChild(std::string name);
    std::unique_ptr<Node> RemoveChild(Node& child);
    std::size_t ChildCount() const { return children_.size(); }
    Node& Child(std::size_t index) const { return *children_.at(index); }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children_; }
    std::size_t SiblingIndex() const;
    void SetAsLastSibling();
    // "a/b/c": children by name, each level the first match; nullptr when any step is missing.
    Node* Find(std::string_view path) const;
    // The names from the root down to this node, joined by '/'.
    std::string Path() const;

    void SetActive(bool active) { active_ = active; }
    bool IsActiveSelf() const { return active_; }
    bool IsActiveInHierarchy() const;

    // Takes effect at the end of the current frame, as the game expects of a closed screen; at once when the
    // node has no engine. Destroying a node twice is harmless.
    void Destroy();
    bool IsDestroying() const { return destroying_; }

    RectTransform& Rect() { return rect_; }
    const RectTransform& Rect() const { return rect_; }
    Vec2 Size() const;
    Affine LocalMatrix() const;
    Affine WorldMatrix() const;
    Vec2 WorldPosition() const { return WorldMatrix().Apply({0, 0}); }
    // Whether a design-space point lies inside this node's rectangle.
    bool Contains(Vec2 worldPoint) const;
    // A horizontal squash used for spins about the vertical axis (cos of the angle).
    double& FlipFactor() { return flipFactor_; }

    // Drawing: children draw after their parent, siblings by order, then by index. Inside a node that sorts
    // its descendants, every descendant with an order of its own is drawn by that order, whatever its parent,
    // so tokens of different seats overlap by their drawing layer.
    void SetOrder(std::optional<int> order) { order_ = order; }
    std::optional<int> Order() const { return order_; }
    void SetSortsDescendants(bool sorts) { sortsDescendants_ = sorts; }
    bool SortsDescendants() const { return sortsDescendants_; }

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        Attach(std::move(component));
        return added;
    }
    void AddComponent(std::unique_ptr<Component> component) { Attach(std::move(component)); }
    template <typename T>
    T* GetComponent() const {
        for (const auto& component : components_) {
            if (auto* found = dynamic_cast<T*>(component.get())) return found;
        }
        return nullptr;
    }
    template <typename T>
    T* GetComponentInParents() const {
        for (const Node* node = this; node; node = node->parent_) {
            if (T* found = node->GetComponent<T>()) return found;
        }
        return nullptr;
    }
    template <typename T>
    void CollectComponentsInChildren(std::vector<T*>& found) const {
        if (T* own = GetComponent<T>()) found.push_back(own);
        for (const auto& child : children_) child->CollectComponentsInChildren(found);
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Wakes every component of the subtree that is not awake yet (see Component).
    void WakeTree();
    bool IsAwake() const { return awake_; }

    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId routine);
    void StopAllRoutines();
    CallbackId AddFrameCallback(std::function<void(double)> callback);
    void RemoveFrameCallback(CallbackId callback);

private:
    friend class NodeRef;
    void Attach(std::unique_ptr<Component> component);
    void SetEngineOfTree(Engine* engine);
    Scheduler* GetScheduler() const;

    OwnerId id_;
    std::string name_;
    Engine* engine_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform rect_;
    double flipFactor_ = 1;
    std::optional<int> order_;
    bool sortsDescendants_ = false;
    bool active_ = true;
    bool awake_ = false;
    bool destroying_ = false;
    std::shared_ptr<Node*> self_;  // read by NodeRef; emptied when the node goes
};

// A reference to a node that knows when the node is gone: for callbacks that may outlive what they act on.
class NodeRef {
public:
    NodeRef() = default;
    explicit NodeRef(const Node& node) : self_(node.self_) {}
    Node* Get() const {
        auto self = self_.lock();
        return self ? *self : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }

private:
    std::weak_ptr<Node*> self_;
};

}  // namespace platform
