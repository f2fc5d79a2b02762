#pragma once

#include "platform/DataFolder.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Where the player keeps his photos: the XDG pictures folder ($XDG_PICTURES_DIR, else the one named in
// ~/.config/user-dirs.dirs, else ~/Pictures) and the home folder itself.
class PictureFolders {
public:
    static constexpr std::size_t MaxListed = 200;

    static std::vector<std::filesystem::path> Folders(
        const EnvironmentLookup& environment = DataFolder::ProcessEnvironment);
    // The PNG and JPEG files directly inside the folders (by extension; the contents are checked when one
    // is chosen), sorted by name within each folder, at most MaxListed.
    static std::vector<std::filesystem::path> PictureFiles(const std::vector<std::filesystem::path>& folders);
    // A typed path: "~/" stands for the home folder.
    static std::filesystem::path ExpandTypedPath(const std::string& typed,
                                                 const EnvironmentLookup& environment = DataFolder::ProcessEnvironment);
};

}  // namespace platform
