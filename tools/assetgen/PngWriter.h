#pragma once

#include "tools/assetgen/Canvas.h"

#include <filesystem>

namespace assetgen {

// Saves a canvas as an 8-bit RGBA PNG file.
class PngWriter {
public:
    static bool Write(const std::filesystem::path& path, const Canvas& canvas);
};

}  // namespace assetgen
