#pragma once

#include "platform/Component.h"
#include "platform/FieldReader.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The component types a template may name, each with the function that builds one from its fields. The
// engine registers its own; game code adds its controllers and behaviours.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>(FieldReader&)>;

    ComponentRegistry();  // with the engine's own components
    void Register(std::string type, Factory factory);
    const Factory* Find(std::string_view type) const;
    // For components that take no fields.
    template <typename T>
    void RegisterPlain(std::string type) {
        Register(std::move(type), [](FieldReader&) { return std::make_unique<T>(); });
    }

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace platform
