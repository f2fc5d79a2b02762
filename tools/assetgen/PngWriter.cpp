/*
 * Converts the canvas to tightly packed RGBA bytes, four a pixel, and returns false when
 * stb_image_write can't save them.
 */
#include "tools/assetgen/PngWriter.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace assetgen {

bool PngWriter::Write(const std::filesystem::path& path, const Canvas& canvas) {
    std::vector<std::uint8_t> bytes = canvas.ToRgba8();
    int stride = canvas.Width() * 4;
    return stbi_write_png(path.string().c_str(), canvas.Width(), canvas.Height(), 4, bytes.data(), stride) != 0;
}

}  // namespace assetgen
