#pragma once

namespace platform {

class Node;

// Behaviour attached to a node. Awake runs once the node's whole subtree exists (for a template, after every
// node of it is built), Start at the end of the frame in which it woke, OnDestroy just before the node goes.
class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node& GetNode() const { return *node_; }
    bool IsAttached() const { return node_ != nullptr; }

    virtual void Awake() {}
    virtual void Start() {}
    virtual void OnDestroy() {}
    // Whether this component takes pointer presses (buttons, toggles, input fields, scroll views).
    virtual bool IsTapTarget() const { return false; }

protected:
    Component() = default;

private:
    friend class Node;
    Node* node_ = nullptr;
};

}  // namespace platform
