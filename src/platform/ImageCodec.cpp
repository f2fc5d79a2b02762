/*
 * Converts between encoded picture bytes and RGBA pixels in memory using the stb libraries. Their
 * own file access is compiled out, so the file variants read or write the bytes through streams
 * and share the memory routines.
 */
#include "platform/ImageCodec.h"

#include <fstream>
#include <iterator>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace platform {
namespace {

// Larger pictures are refused before decoding: no photo or asset of the game comes near this.
constexpr int MaxSide = 8192;

// Called by the PNG writer, possibly several times, with `context` pointing to the output vector;
// blocks are appended in order.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* bytes = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::optional<DecodedImage> DecodeImage(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    int width = 0, height = 0, channels = 0;
    const int length = static_cast<int>(bytes.size());
    // Reads only the header, so the size can be checked before memory for the pixels is allocated.
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) return std::nullopt;
    // At the limit, 8192 * 8192 * 4 bytes is already 256 MiB.
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) return std::nullopt;
    // The final 4 requests RGBA whatever the source holds; `channels` still receives the source's
    // own count.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (!pixels) return std::nullopt;
    DecodedImage image{width, height,
                       std::vector<std::uint8_t>(pixels, pixels + static_cast<std::size_t>(width) * height * 4)};
    stbi_image_free(pixels);
    return image;
}

std::optional<DecodedImage> DecodeImageFile(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    if (!input) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    return DecodeImage(bytes);
}

// Gives an empty vector when a side is not positive or the buffer does not match: a 2x3 picture
// needs exactly 24 bytes.
std::vector<std::uint8_t> EncodePng(const DecodedImage& image) {
    std::vector<std::uint8_t> out;
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        return out;
    }
    stbi_write_png_to_func(AppendBytes, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4);
    return out;
}

bool WritePng(const std::filesystem::path& file, const DecodedImage& image, std::string& error) {
    // Encoding comes before opening, so a picture that cannot be encoded leaves an existing file
    // untouched.
    std::vector<std::uint8_t> bytes = EncodePng(image);
    if (bytes.empty()) {
        error = "cannot encode a " + std::to_string(image.width) + "x" + std::to_string(image.height) + " picture";
        return false;
    }
    std::ofstream output(file, std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also makes the write fail, so this test covers both.
    if (!output) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace platform
