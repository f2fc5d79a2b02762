/*
 * Turns a shown picture into Base64 text and reports the PNG's size rather than the text's, which
 * is about a third longer.
 */
#include "wallet/KycPhotoRule.h"

#include "platform/Base64.h"
#include "platform/ImageCodec.h"
#include "services/Utility.h"

KycPhotoRule::Encoded KycPhotoRule::Encode(const platform::PictureRef& shown) {
    platform::PictureRef copy = Utility::DuplicateTexture(shown);
    if (!copy || !copy->pixels) return {};
    std::vector<std::uint8_t> png =
        platform::EncodePng(platform::DecodedImage{copy->width, copy->height, *copy->pixels});
    return {platform::EncodeBase64(png), png.size()};
}
