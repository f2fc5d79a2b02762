#pragma once

#include "platform/Picture.h"

#include <cstddef>
#include <string>

// How a document photo travels to the KYC service: a readable copy of what its slot shows, encoded as PNG,
// written in standard Base64 on one line. The service stores photos of at most MaxPhotoBytes of PNG; a
// larger one is refused on the device, where the player can still choose another.
class KycPhotoRule {
public:
    static constexpr std::size_t MaxPhotoBytes = 3 * 1024 * 1024;
    static constexpr const char* MaxPhotoText = "3 MB";

    struct Encoded {
        std::string base64;        // empty when the slot shows no picture that has pixels
        std::size_t pngBytes = 0;  // the size the service counts

        bool IsTooLarge() const { return pngBytes > MaxPhotoBytes; }
    };

    static Encoded Encode(const platform::PictureRef& shown);
};
