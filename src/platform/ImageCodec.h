#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, top row first
};

// PNG and JPEG (and the other formats stb_image reads) into RGBA; nothing for anything else.
std::optional<DecodedImage> DecodeImage(const std::vector<std::uint8_t>& bytes);
std::optional<DecodedImage> DecodeImageFile(const std::filesystem::path& file);
std::vector<std::uint8_t> EncodePng(const DecodedImage& image);
[[nodiscard]] bool WritePng(const std::filesystem::path& file, const DecodedImage& image, std::string& error);

}  // namespace platform
