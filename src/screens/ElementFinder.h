#pragma once

#include "platform/Node.h"

#include <string>

// Finds the named children a scene or a screen works on and remembers every one that is missing, so that a
// template's fault is told in one message.
class ElementFinder {
public:
    explicit ElementFinder(const platform::Node& root) : root_(root) {}

    platform::Node* Find(const std::string& path) {
        platform::Node* found = root_.Find(path);
        if (!found) NoteMissing(path);
        return found;
    }
    // The child's component; a child without it counts as missing too.
    template <typename T>
    T* FindComponent(const std::string& path, const char* componentName) {
        platform::Node* found = Find(path);
        T* component = found ? found->GetComponent<T>() : nullptr;
        if (found && !component) NoteMissing(path + "'s " + componentName);
        return component;
    }
    void NoteMissing(const std::string& what) { missing_ += (missing_.empty() ? "" : ", ") + what; }
    // "" when everything was there.
    const std::string& Missing() const { return missing_; }

private:
    const platform::Node& root_;
    std::string missing_;
};
