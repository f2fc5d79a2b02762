/*
 * Loads a manifest into name-sorted maps of pictures and sounds and answers lookups by name or
 * folder. Load only records sizes, lengths and file paths; it does not open the picture or sound
 * files, so a missing one goes unnoticed here. Problems are reported through the optional error
 * text, which is left untouched on success.
 */
#include "platform/Assets.h"

#include "platform/Json.h"

#include <fstream>
#include <sstream>

namespace platform {
namespace {

// A whole number applies to all four sides, so 12 gives 12, 12, 12, 12; an object sets sides one
// by one, with absent ones 0. Anything else means no border.
SliceBorder ReadSlice(const Json& entry) {
    SliceBorder slice;
    const Json* border = FindMember(entry, "slice");
    if (!border) return slice;
    if (border->is_number_integer()) {
        int all = border->get<int>();
        return SliceBorder{all, all, all, all};
    }
    if (border->is_object()) {
        return SliceBorder{border->value("left", 0), border->value("bottom", 0), border->value("right", 0),
                           border->value("top", 0)};
    }
    return slice;
}

}  // namespace

Assets Assets::Load(const std::filesystem::path& generatedFolder, std::vector<std::filesystem::path> templateFolders,
                    std::string* error) {
    Assets assets;
    // Set before the manifest is read, so the template folders survive a failed load.
    assets.templateFolders_ = std::move(templateFolders);
    std::filesystem::path manifestFile = generatedFolder / "manifest.json";
    std::ifstream input(manifestFile);
    if (!input) {
        if (error) *error = "cannot read " + manifestFile.string();
        return assets;
    }
    std::stringstream text;
    text << input.rdbuf();
    JsonResult manifest = ParseJson(text.str());
    if (!manifest.ok() || !manifest.value.is_object()) {
        if (error) *error = manifestFile.string() + ": " + (manifest.ok() ? "not an object" : manifest.error);
        return assets;
    }
    try {
        // Held in a named copy because the loop below iterates over references into it.
        const Json pictures = manifest.value.value("pictures", Json::object());
        const Json sounds = manifest.value.value("sounds", Json::object());
        for (const auto& [name, entry] : pictures.items()) {
            auto picture = std::make_shared<Picture>();
            picture->id = NextPictureId();
            picture->name = name;
            picture->width = entry.value("width", 0);
            picture->height = entry.value("height", 0);
            picture->slice = ReadSlice(entry);
            picture->file = generatedFolder / "pictures" / (name + ".png");
            assets.pictures_.emplace(name, std::move(picture));
        }
        for (const auto& [name, entry] : sounds.items()) {
            SoundClip clip{name, generatedFolder / "sounds" / (name + ".wav"), entry.value("seconds", 0.0)};
            assets.sounds_.emplace(name, std::move(clip));
        }
    } catch (const std::exception& problem) {
        if (error) *error = manifestFile.string() + ": " + problem.what();
    }
    return assets;
}

PictureRef Assets::FindPicture(std::string_view name) const {
    auto found = pictures_.find(name);
    return found == pictures_.end() ? nullptr : found->second;
}

std::vector<PictureRef> Assets::PicturesIn(std::string_view folder) const {
    // The slash keeps "Dices/RED" from matching "Dices/REDDice/3".
    std::string prefix = std::string(folder) + "/";
    std::vector<PictureRef> found;
    // Sorted names put all those sharing a prefix side by side, so the walk can stop at the first
    // mismatch. Subfolders are included, and the order is textual: "10" comes before "2".
    for (auto it = pictures_.lower_bound(prefix); it != pictures_.end() && it->first.starts_with(prefix); ++it) {
        found.push_back(it->second);
    }
    return found;
}

const SoundClip* Assets::FindSound(std::string_view name) const {
    auto found = sounds_.find(name);
    return found == sounds_.end() ? nullptr : &found->second;
}

// The picture must not be null, as its name is the key. An existing entry of that name is
// replaced.
void Assets::AddPicture(PictureRef picture) { pictures_[picture->name] = std::move(picture); }

void Assets::AddSound(SoundClip clip) { sounds_[clip.name] = std::move(clip); }

}  // namespace platform
