/*
 * Turns JSON descriptions into node trees. Instantiate gets the parsed file from Load, which
 * caches it, and InstantiateJson walks it with BuildNode, which calls itself for children and for
 * included templates. Errors are gathered in one Build shared by the whole walk, so a single
 * attempt can report several; if there is even one, the tree is discarded and only the error text
 * is returned.
 */
#include "platform/TemplateLoader.h"

#include "platform/Assets.h"
#include "platform/ComponentRegistry.h"

#include <fstream>
#include <set>
#include <sstream>

namespace platform {

namespace {

// The list, or an empty one for a field that is not a list. A reference either way: `list.is_array() ? list :
// Json::array()` is a temporary, a deep copy of the list (and everything under it) at every node.
const Json& EntriesOf(const Json& list) {
    // Static, so the returned reference outlives the call.
    static const Json none = Json::array();
    return list.is_array() ? list : none;
}

}  // namespace

// State of one instantiation. `file` is the label that errors carry and changes while an include
// is being built; `including` holds the names on the current include chain rather than every
// template used.
struct TemplateLoader::Build {
    std::string file;
    std::vector<std::string> errors;
    std::set<std::string> including;  // guards against a template that includes itself
    void Fail(const std::string& path, const std::string& message) {
        errors.push_back(file + ": node " + (path.empty() ? "(root)" : path) + ": " + message);
    }
};

// Returns a pointer into parsed_, which stays valid while nested includes add entries, since a
// std::map does not move its elements. The folders are tried in order and the first file that
// opens decides: if it does not parse, later folders are not tried. Failures are not cached, so
// the next call reads again.
const Json* TemplateLoader::Load(std::string_view name, std::string& error) {
    if (auto found = parsed_.find(name); found != parsed_.end()) return &found->second;
    // Refuses two dots anywhere in the name, so "a..b" is rejected as well as "../a".
    if (name.find("..") != std::string_view::npos) {
        error = "template name '" + std::string(name) + "' may not leave the template folders";
        return nullptr;
    }
    for (const auto& folder : assets_.TemplateFolders()) {
        std::filesystem::path file = folder / (std::string(name) + ".json");
        std::ifstream input(file);
        if (!input) continue;
        std::stringstream text;
        text << input.rdbuf();
        JsonResult parsed = ParseJson(text.str());
        if (!parsed.ok()) {
            error = file.string() + ": " + parsed.error;
            return nullptr;
        }
        return &parsed_.emplace(std::string(name), std::move(parsed.value)).first->second;
    }
    error = "template '" + std::string(name) + "' not found in the template folders";
    return nullptr;
}

TemplateResult TemplateLoader::Instantiate(std::string_view name) {
    std::string error;
    const Json* description = Load(name, error);
    if (!description) return TemplateResult{nullptr, error};
    return InstantiateJson(*description, std::string(name) + ".json");
}

TemplateResult TemplateLoader::InstantiateJson(const Json& description, std::string_view fileLabel) {
    // The starting template's own name is not entered in `including`. A template A that includes
    // itself is therefore expanded once more, and the include inside that second copy is the one
    // reported.
    Build build{std::string(fileLabel), {}, {}};
    std::unique_ptr<Node> node = BuildNode(description, build, "");
    if (!build.errors.empty()) {
        std::string all;
        for (const auto& e : build.errors) all += (all.empty() ? "" : "\n") + e;
        return TemplateResult{nullptr, all};
    }
    return TemplateResult{std::move(node), ""};
}

void TemplateLoader::ApplyRect(FieldReader& fields, RectTransform& rect) {
    // Each field falls back to the value the node already has, so a node that includes a template
    // overrides only what it names and keeps the rest of the template's layout.
    rect.anchor = fields.Pair("anchor", rect.anchor);
    rect.pivot = fields.Pair("pivot", rect.pivot);
    rect.position = fields.Pair("position", rect.position);
    rect.size = fields.Pair("size", rect.size);
    rect.scale = fields.Pair("scale", rect.scale);
    rect.rotation = fields.Number("rotation", rect.rotation);
    rect.fillParent = fields.Bool("fill", rect.fillParent);
}

// Returns null only after an error has been recorded, so callers can skip a null node without
// reporting it again. With parent "MainMenu/Buttons" and name "online", errors name
// "MainMenu/Buttons/online".
std::unique_ptr<Node> TemplateLoader::BuildNode(const Json& description, Build& build, const std::string& parentPath) {
    if (!description.is_object()) {
        build.Fail(parentPath, "a node must be a JSON object");
        return nullptr;
    }
    FieldReader fields(description, assets_);
    std::string name = fields.Text("name");
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    std::unique_ptr<Node> node;
    std::string include = fields.Text("include");
    if (!include.empty()) {
        if (!build.including.insert(include).second) {
            build.Fail(path, "template '" + include + "' includes itself");
            return nullptr;
        }
        std::string error;
        const Json* included = Load(include, error);
        if (!included) {
            build.Fail(path, error);
            return nullptr;
        }
        // Errors found inside the include must name the included file, so the label is swapped for
        // the nested call and put back after it.
        std::string outerFile = std::exchange(build.file, include + ".json");
        // Gets parentPath and not path, because the included root adds its own name. An include
        // renamed to "Shop" whose root is "Panel" reports inner errors under "Panel" and the outer
        // node's errors under "Shop".
        node = BuildNode(*included, build, parentPath);
        build.file = outerFile;
        // Off the chain again, so a sibling may include the same template.
        build.including.erase(include);
        if (!node) return nullptr;
        if (!name.empty()) node->SetName(name);
    } else {
        // Building goes on without a name, so that errors further down are found in the same run.
        if (name.empty()) build.Fail(path, "a node needs a \"name\"");
        node = std::make_unique<Node>(name, engine_);
    }
    node->SetActive(fields.Bool("active", node->IsActiveSelf()));
    ApplyRect(fields, node->Rect());
    // Set only when given, which leaves an included template's own order alone.
    if (fields.Has("order")) node->SetOrder(fields.Int("order", 0));
    node->SetSortsDescendants(fields.Bool("sortDescendants", node->SortsDescendants()));

    if (const Json* components = fields.Raw("components")) {
        if (!components->is_array()) build.Fail(path, "\"components\" must be an array");
        // These are added to the components an include already brought. A value that is no array
        // has been reported above and gives an empty loop here.
        for (const Json& entry : EntriesOf(*components)) {
            FieldReader componentFields(entry, assets_);
            std::string type = componentFields.Text("type");
            const ComponentRegistry::Factory* factory = registry_.Find(type);
            if (!factory) {
                build.Fail(path, "unknown component '" + type + "'");
                continue;
            }
            std::unique_ptr<Component> component = (*factory)(componentFields);
            // Has to follow the factory, which reads the fields it knows; what is left unread then
            // counts as an unknown field.
            componentFields.RejectUnread();
            for (const auto& error : componentFields.Errors()) build.Fail(path, type + ": " + error);
            node->AddComponent(std::move(component));
        }
    }
    if (const Json* children = fields.Raw("children")) {
        if (!children->is_array()) build.Fail(path, "\"children\" must be an array");
        for (const Json& entry : EntriesOf(*children)) {
            if (std::unique_ptr<Node> child = BuildNode(entry, build, path)) node->AddChild(std::move(child));
        }
    }
    // Comes last for the same reason: "components" and "children" must have been read by now.
    fields.RejectUnread();
    for (const auto& error : fields.Errors()) build.Fail(path, error);
    return node;
}

// Looks only for the file and does not parse it, so a true result does not promise that
// Instantiate succeeds. The error_code overload makes a path that cannot be examined count as
// absent instead of throwing.
bool TemplateLoader::Exists(std::string_view name) const {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    if (parsed_.find(name) != parsed_.end()) return true;
    for (const auto& folder : assets_.TemplateFolders()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / (std::string(name) + ".json"), error)) return true;
    }
    return false;
}

std::vector<std::string> TemplateLoader::ListTemplates() const {
    // The set merges a name found in several folders into one entry and sorts the result.
    std::set<std::string> names;
    for (const auto& folder : assets_.TemplateFolders()) {
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            std::filesystem::path relative = std::filesystem::relative(entry.path(), folder);
            // A file screens/Wallet.json below the folder becomes "screens/Wallet", with forward
            // slashes on every platform, the form Load accepts.
            names.insert(relative.replace_extension().generic_string());
        }
    }
    return {names.begin(), names.end()};
}

}  // namespace platform
