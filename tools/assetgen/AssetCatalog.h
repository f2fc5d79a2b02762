#pragma once

#include "tools/assetgen/AudioClip.h"
#include "tools/assetgen/Canvas.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace assetgen {

// The border, in pixels, that stays unscaled when the engine stretches a picture (9-slice).
struct SliceBorder {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static SliceBorder Uniform(int pixels) { return {pixels, pixels, pixels, pixels}; }
};

// Writes every picture and sound under the output folder and remembers what the manifest must say
// about each: the engine needs picture sizes and slice borders, the sound manager clip lengths.
// Pictures and sounds may be added from several threads at once.
class AssetCatalog {
public:
    explicit AssetCatalog(std::filesystem::path outputFolder);

    void AddPicture(const std::string& name, const Canvas& canvas, std::optional<SliceBorder> slice = std::nullopt);
    void AddSound(const std::string& name, const AudioClip& clip);
    bool WriteManifest() const;

    const std::filesystem::path& OutputFolder() const { return outputFolder_; }
    std::size_t PictureCount() const;
    std::size_t SoundCount() const;
    // Files that could not be written; the generator reports them and fails.
    int FailureCount() const;

private:
    struct PictureEntry {
        int width = 0;
        int height = 0;
        std::optional<SliceBorder> slice;
    };

    std::filesystem::path PrepareFile(const std::string& folder, const std::string& name, const std::string& extension);

    std::filesystem::path outputFolder_;
    mutable std::mutex mutex_;
    std::map<std::string, PictureEntry> pictures_;
    std::map<std::string, double> sounds_;
    int failures_ = 0;
};

}  // namespace assetgen
