/*
 * Writes finished canvases and clips to disk and keeps the facts the manifest needs about them.
 * Each add builds a path, encodes the file, then records the outcome under one mutex: an entry on
 * success, a raised failure count otherwise. WriteManifest turns the recorded entries into JSON,
 * so it belongs after the last add; entries added later would be absent from the file.
 */
#include "tools/assetgen/AssetCatalog.h"

#include "tools/assetgen/PngWriter.h"
#include "tools/assetgen/WavWriter.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iostream>

namespace assetgen {

AssetCatalog::AssetCatalog(std::filesystem::path outputFolder) : outputFolder_(std::move(outputFolder)) {}

std::filesystem::path AssetCatalog::PrepareFile(const std::string& folder, const std::string& name,
                                                const std::string& extension) {
    std::filesystem::path path = outputFolder_ / folder / (name + extension);
    std::error_code error;
    // The error_code overload keeps a folder that cannot be made from throwing, which on a worker
    // thread would end the program.
    std::filesystem::create_directories(path.parent_path(), error);
    return path;
}

void AssetCatalog::AddPicture(const std::string& name, const Canvas& canvas, std::optional<SliceBorder> slice) {
    std::filesystem::path path = PrepareFile("pictures", name, ".png");
    bool written = PngWriter::Write(path, canvas);
    // Taken only after the file is written, so threads can encode side by side and wait just for
    // the shared map, counter and log.
    std::lock_guard lock(mutex_);
    if (!written) {
        std::cerr << "quilla-assetgen: cannot write " << path << '\n';
        ++failures_;
        return;
    }
    pictures_[name] = {canvas.Width(), canvas.Height(), slice};
}

void AssetCatalog::AddSound(const std::string& name, const AudioClip& clip) {
    std::filesystem::path path = PrepareFile("sounds", name, ".wav");
    bool written = WavWriter::Write(path, clip);
    std::lock_guard lock(mutex_);
    if (!written) {
        std::cerr << "quilla-assetgen: cannot write " << path << '\n';
        ++failures_;
        return;
    }
    sounds_[name] = clip.Seconds();
}

std::size_t AssetCatalog::PictureCount() const {
    std::lock_guard lock(mutex_);
    return pictures_.size();
}

std::size_t AssetCatalog::SoundCount() const {
    std::lock_guard lock(mutex_);
    return sounds_.size();
}

int AssetCatalog::FailureCount() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

bool AssetCatalog::WriteManifest() const {
    std::lock_guard lock(mutex_);
    nlohmann::ordered_json manifest;
    nlohmann::ordered_json pictures = nlohmann::ordered_json::object();
    // The map iterates in name order, so the manifest does not depend on which thread finished
    // first.
    for (const auto& [name, entry] : pictures_) {
        nlohmann::ordered_json picture{{"width", entry.width}, {"height", entry.height}};
        if (entry.slice) {
            picture["slice"] = {{"left", entry.slice->left},
                                {"top", entry.slice->top},
                                {"right", entry.slice->right},
                                {"bottom", entry.slice->bottom}};
        }
        pictures[name] = picture;
    }
    nlohmann::ordered_json sounds = nlohmann::ordered_json::object();
    // Rounded to four decimals: 0.123456 becomes 1234.56, then 1235, then 0.1235.
    for (const auto& [name, seconds] : sounds_) sounds[name] = {{"seconds", std::round(seconds * 10000.0) / 10000.0}};
    manifest["pictures"] = pictures;
    manifest["sounds"] = sounds;
    std::ofstream file(outputFolder_ / "manifest.json");
    file << manifest.dump(2) << '\n';
    return static_cast<bool>(file);
}

}  // namespace assetgen
