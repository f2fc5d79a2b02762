#pragma once

#include "platform/Json.h"
#include "platform/Node.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Assets;
class ComponentRegistry;
class Engine;
class FieldReader;

// A subtree built from a template, or why it could not be built (file and node path named).
struct TemplateResult {
    std::unique_ptr<Node> node;
    std::string error;
    bool ok() const { return node != nullptr; }
};

// Builds node trees from the JSON templates in the asset folders ("MainMenu" is MainMenu.json,
// "screens/Wallet" is screens/Wallet.json). Every field is checked: an unknown component or field, a
// wrong type, an unknown picture or a missing file is an error naming the file and the node, never a crash.
// Parsed files are kept, so a screen opened often is read once.
class TemplateLoader {
public:
    TemplateLoader(const Assets& assets, const ComponentRegistry& registry, Engine* engine)
        : assets_(assets), registry_(registry), engine_(engine) {}

    TemplateResult Instantiate(std::string_view name);
    TemplateResult InstantiateJson(const Json& description, std::string_view fileLabel);
    // Whether a template of that name is there (read or not); a screen without one is not built yet.
    bool Exists(std::string_view name) const;
    // Every template name under the template folders.
    std::vector<std::string> ListTemplates() const;

private:
    struct Build;
    const Json* Load(std::string_view name, std::string& error);
    std::unique_ptr<Node> BuildNode(const Json& description, Build& build, const std::string& parentPath);
    void ApplyRect(FieldReader& fields, RectTransform& rect);

    const Assets& assets_;
    const ComponentRegistry& registry_;
    Engine* engine_;
    std::map<std::string, Json, std::less<>> parsed_;
};

}  // namespace platform
