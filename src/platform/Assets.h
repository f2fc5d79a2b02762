#pragma once

#include "platform/Picture.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SoundClip {
    std::string name;
    std::filesystem::path file;
    double lengthSeconds = 0;
};

// The packaged pictures and sounds, found through the manifest that the asset generator writes, and the
// template folders. Picture names are paths without extension ("Boards/BLUE", "Dices/REDDice/3").
class Assets {
public:
    Assets() = default;
    // Reads <folder>/manifest.json; an unreadable manifest is an error text and leaves the library empty.
    static Assets Load(const std::filesystem::path& generatedFolder, std::vector<std::filesystem::path> templateFolders,
                       std::string* error);

    PictureRef FindPicture(std::string_view name) const;
    // Every picture whose name starts with `folder` + "/", in name order.
    std::vector<PictureRef> PicturesIn(std::string_view folder) const;
    const SoundClip* FindSound(std::string_view name) const;
    const std::vector<std::filesystem::path>& TemplateFolders() const { return templateFolders_; }
    std::size_t PictureCount() const { return pictures_.size(); }

    // For tests and tools: registers a picture or sound by hand.
    void AddPicture(PictureRef picture);
    void AddSound(SoundClip clip);
    void AddTemplateFolder(std::filesystem::path folder) { templateFolders_.push_back(std::move(folder)); }

private:
    std::map<std::string, PictureRef, std::less<>> pictures_;
    std::map<std::string, SoundClip, std::less<>> sounds_;
    std::vector<std::filesystem::path> templateFolders_;
};

}  // namespace platform
