/*
 * Finds the data folder and makes it usable. Prepare picks the location, from the override or the
 * environment, makes it absolute, creates each missing level from the root down and checks that
 * the result can be written. Each step reports failure as a text, and the first one ends the work.
 */
#include "platform/DataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string Describe(const fs::path& folder, std::string_view problem) {
    return "data folder " + folder.string() + ": " + std::string(problem);
}

// Creates one folder owner-only, whatever the umask; a folder that already exists is left as it is.
std::string CreateOneFolder(const fs::path& folder) {
    // stat follows links, so a link to a folder counts as a folder.
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? std::string() : Describe(folder, "exists and is not a folder");
    }
    // EEXIST means that something appeared since the check above, or that a dangling link has this
    // name; the second stat tells a folder from the rest.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return Describe(folder, std::string("cannot be created: ") + std::strerror(errno));
    }
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return Describe(folder, "exists and is not a folder");
    }
    // A umask can only take bits away from mkdir's mode: 0277 would leave 0500, which the owner
    // cannot write to.
    if (::chmod(folder.c_str(), 0700) != 0) {
        return Describe(folder, std::string("cannot be made private: ") + std::strerror(errno));
    }
    return {};
}

// Missing parents (such as ~/.local/share on a fresh account) are private too, as the XDG rules ask.
std::string CreateMissingFolders(const fs::path& folder) {
    fs::path prefix;
    for (const fs::path& part : folder) {
        prefix /= part;
        // For "/a/b" the prefixes are "/", "/a" and "/a/b"; the root is skipped.
        if (part == prefix.root_path() || part.empty()) continue;
        if (std::string error = CreateOneFolder(prefix); !error.empty()) return error;
    }
    return {};
}

fs::path AbsoluteLocation(const fs::path& location) {
    std::error_code error;
    fs::path absolute = fs::absolute(location, error);
    // Normalising keeps "x/../y" from creating x on the way to y. If no absolute path can be had,
    // the location is used as given.
    fs::path normal = (error ? location : absolute).lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();  // no trailing '/'
    return normal;
}

}  // namespace

std::optional<std::string> DataFolder::ProcessEnvironment(std::string_view name) {
    // getenv needs a terminated string, which a string_view does not promise.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

fs::path DataFolder::DefaultLocation(const EnvironmentLookup& environment) {
    std::optional<std::string> dataHome = environment("XDG_DATA_HOME");
    if (dataHome && fs::path(*dataHome).is_absolute()) return fs::path(*dataHome) / kFolderName;
    std::optional<std::string> home = environment("HOME");
    // HOME may be relative here; Prepare makes the result absolute.
    if (home && !home->empty()) return fs::path(*home) / ".local" / "share" / kFolderName;
    return {};
}

DataFolderResult DataFolder::Prepare(const fs::path& overridePath, const EnvironmentLookup& environment) {
    fs::path location = overridePath.empty() ? DefaultLocation(environment) : overridePath;
    if (location.empty()) {
        return {{}, "no data folder: neither XDG_DATA_HOME nor HOME is set; pass --data-dir"};
    }
    location = AbsoluteLocation(location);
    if (std::string error = CreateMissingFolders(location); !error.empty()) return {{}, error};
    // Creating files in a folder takes both write and search permission.
    if (::access(location.c_str(), W_OK | X_OK) != 0) {
        return {{}, Describe(location, std::string("cannot be written: ") + std::strerror(errno))};
    }
    return {location, {}};
}

}  // namespace platform
