/*
 * Finds the folders to search for photos, lists the picture files in them, and turns typed text
 * into a path. Environment values come in through a lookup function, so the results depend on that
 * lookup and on the disk. Folders that are missing or unreadable are left out without an error.
 */
#include "platform/PictureFolders.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace platform {
namespace {

std::string Home(const EnvironmentLookup& environment) { return environment("HOME").value_or(""); }

// The XDG_PICTURES_DIR line of user-dirs.dirs, with $HOME put in.
std::string PicturesFromUserDirs(const std::string& home, const EnvironmentLookup& environment) {
    std::string config = environment("XDG_CONFIG_HOME").value_or("");
    // An empty or relative setting is ignored in favour of the home folder's .config.
    if (config.empty() || config.front() != '/') config = home + "/.config";
    std::ifstream input(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(input, line)) {
        // The first line that starts with the key decides; a line commented out with '#' does not
        // match.
        if (!line.starts_with(key)) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // With home "/home/user", the value "$HOME/Photos" becomes "/home/user" + "/Photos".
        if (value.starts_with("$HOME")) value = home + value.substr(5);
        return value;
    }
    return {};
}

bool IsPictureName(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    // Lowercased so that "A.JPG" counts too. The unsigned char matters, since std::tolower is
    // undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

}  // namespace

std::vector<std::filesystem::path> PictureFolders::Folders(const EnvironmentLookup& environment) {
    std::string home = Home(environment);
    std::string pictures = environment("XDG_PICTURES_DIR").value_or("");
    if (pictures.empty() && !home.empty()) pictures = PicturesFromUserDirs(home, environment);
    if (pictures.empty() && !home.empty()) pictures = home + "/Pictures";
    std::vector<std::filesystem::path> folders;
    std::error_code failure;
    // The pictures folder comes first, so its files head the list. If it is the home folder
    // itself, it is entered once.
    for (const std::string& folder : {pictures, home}) {
        if (folder.empty() || !std::filesystem::is_directory(folder, failure)) continue;
        std::filesystem::path path = std::filesystem::path(folder).lexically_normal();
        if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
    }
    return folders;
}

std::vector<std::filesystem::path> PictureFolders::PictureFiles(const std::vector<std::filesystem::path>& folders) {
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& folder : folders) {
        std::vector<std::filesystem::path> found;
        std::error_code failure;
        // The error-code forms do not throw; a folder that cannot be opened adds nothing.
        for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
             entry.increment(failure)) {
            if (IsPictureName(entry->path()) && entry->is_regular_file(failure)) found.push_back(entry->path());
        }
        std::sort(found.begin(), found.end());
        for (auto& file : found) {
            // The limit covers all folders together: with 150 pictures in the first and 100 in the
            // second, only the first 50 of the second are listed.
            if (files.size() == MaxListed) return files;
            files.push_back(std::move(file));
        }
    }
    return files;
}

std::filesystem::path PictureFolders::ExpandTypedPath(const std::string& typed, const EnvironmentLookup& environment) {
    std::string text = typed;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(text.begin());
    // "~/a.png" keeps "/a.png" behind the home folder. A form such as "~other/a.png" stays as
    // typed.
    if (text == "~" || text.starts_with("~/")) text = Home(environment) + text.substr(1);
    return text;
}

}  // namespace platform
