/*
 * Turns a path into a decoded image or a message for the player, going from the cheapest check to
 * the dearest: file kind, size, first bytes, then the decoding itself.
 */
#include "platform/PictureFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace platform {
namespace {

constexpr char PngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr char JpegSignature[] = "\xFF\xD8\xFF";

}  // namespace

bool PictureFile::HasPictureSignature(const std::string& firstBytes) {
    // The lengths are given because the arrays also hold a closing zero, which must not be
    // compared.
    return firstBytes.starts_with(std::string_view(PngSignature, 8)) ||
           firstBytes.starts_with(std::string_view(JpegSignature, 3));
}

PictureFileResult PictureFile::Load(const std::filesystem::path& file) {
    std::string name = file.filename().string();
    std::error_code failure;
    if (!std::filesystem::is_regular_file(file, failure)) return {std::nullopt, "No picture found at " + file.string()};
    std::uintmax_t size = std::filesystem::file_size(file, failure);
    // The size is checked before reading, so a huge file never fills memory. A size that cannot be
    // read is refused with the same message.
    if (failure || size > MaxBytes) return {std::nullopt, name + " is too large to be a photo"};
    std::ifstream input(file, std::ios::binary);
    if (!input) return {std::nullopt, "Cannot read " + name};
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    // The minimum keeps a file shorter than 8 bytes in range; an empty one matches neither
    // signature.
    if (!HasPictureSignature(std::string(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 8)))) {
        return {std::nullopt, "Only PNG and JPEG pictures can be chosen: " + name + " is neither"};
    }
    std::optional<DecodedImage> image = DecodeImage(bytes);
    if (!image) return {std::nullopt, name + " is damaged or too large to be read as a picture"};
    return {std::move(image), {}};
}

}  // namespace platform
