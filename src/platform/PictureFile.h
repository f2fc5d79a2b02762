#pragma once

#include "platform/ImageCodec.h"

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// A photo the player chose, decoded, or the reason it was refused (said for the player to read).
struct PictureFileResult {
    std::optional<DecodedImage> image;
    std::string error;
    bool ok() const { return image.has_value(); }
};

// Reads a PNG or JPEG photo from disk. Other files are refused by their first bytes, whatever their name
// says, before anything is decoded. Blocking: run it off the main thread.
class PictureFile {
public:
    static constexpr std::uintmax_t MaxBytes = 64ull * 1024 * 1024;

    static PictureFileResult Load(const std::filesystem::path& file);
    // PNG or JPEG by signature.
    static bool HasPictureSignature(const std::string& firstBytes);
};

}  // namespace platform
