#pragma once

#include <filesystem>
#include <string>

namespace platform {

class Engine;

// What a share did: the text on the clipboard, and where the picture of the screen went.
struct ShareOutcome {
    bool copied = false;
    std::filesystem::path screenshot;  // empty when no picture could be taken
    std::string error;                 // why the picture is missing, if it is

    // The toast that tells the player where things went.
    std::string Summary() const;
};

// The desktop's share sheet: the text goes on the clipboard and a picture of the current screen is saved
// as a PNG file in the data folder's "screenshots" folder, for the player to attach wherever he shares.
class DesktopShare {
public:
    DesktopShare(Engine& engine, std::filesystem::path dataFolder)
        : engine_(engine), dataFolder_(std::move(dataFolder)) {}

    ShareOutcome Share(const std::string& text);
    std::filesystem::path ScreenshotFolder() const { return dataFolder_ / "screenshots"; }

private:
    std::filesystem::path NextScreenshotFile() const;
    [[nodiscard]] std::string SaveScreenshot(const std::filesystem::path& file);

    Engine& engine_;
    std::filesystem::path dataFolder_;
};

}  // namespace platform
