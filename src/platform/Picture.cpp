/*
 * Gives each run-time picture a fresh id, counted atomically from 1, and moves its pixels into a
 * shared read-only buffer, so copies of the picture share them.
 */
#include "platform/Picture.h"

#include <atomic>

namespace platform {

std::uint64_t NextPictureId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

PictureRef MakePicture(std::string name, int width, int height, std::vector<std::uint8_t> rgba) {
    auto picture = std::make_shared<Picture>();
    picture->id = NextPictureId();
    picture->name = std::move(name);
    picture->width = width;
    picture->height = height;
    picture->pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba));
    return picture;
}

}  // namespace platform
