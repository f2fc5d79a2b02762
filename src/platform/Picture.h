#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The border, in pixels of the picture, that stays unstretched when the picture is drawn larger or smaller
// (nine-slice drawing of rounded panels and buttons). All zero: the picture simply stretches.
struct SliceBorder {
    int left = 0, bottom = 0, right = 0, top = 0;
    bool IsEmpty() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

// A picture the game can show: a packaged asset (pixels read from its file when first drawn) or an image
// made at run time (a downloaded photo), whose RGBA pixels it holds.
struct Picture {
    std::uint64_t id = 0;  // unique per picture, for the renderer's texture cache
    std::string name;
    int width = 0;
    int height = 0;
    SliceBorder slice;
    std::filesystem::path file;                               // packaged pictures
    std::shared_ptr<const std::vector<std::uint8_t>> pixels;  // run-time pictures, width * height * 4 bytes
};

using PictureRef = std::shared_ptr<const Picture>;

// Makes a run-time picture of the given RGBA pixels.
PictureRef MakePicture(std::string name, int width, int height, std::vector<std::uint8_t> rgba);
std::uint64_t NextPictureId();

}  // namespace platform
