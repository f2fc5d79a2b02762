#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The folder that holds the user's preference store and credential files, or why there is none.
struct DataFolderResult {
    std::filesystem::path path;
    std::string error;

    bool ok() const { return error.empty(); }
};

// Reads one environment variable; empty when it is unset. Tests pass their own.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The user's data folder, made ready for use: `overridePath` (the --data-dir flag) when not empty, else
// $XDG_DATA_HOME/quilla-ludo, else $HOME/.local/share/quilla-ludo. A relative or empty XDG_DATA_HOME is
// ignored, as the XDG rules require. Missing folders are created with mode 0700 (the data holds account
// details); an existing folder keeps its mode. Fails when the folder cannot be created, is not a folder, or
// cannot be written.
class DataFolder {
public:
    static DataFolderResult Prepare(const std::filesystem::path& overridePath,
                                    const EnvironmentLookup& environment = ProcessEnvironment);

    // Where the folder would be, without touching the disk; empty when neither variable is usable.
    static std::filesystem::path DefaultLocation(const EnvironmentLookup& environment);

    static std::optional<std::string> ProcessEnvironment(std::string_view name);

    static constexpr std::string_view kFolderName = "quilla-ludo";
};

}  // namespace platform
