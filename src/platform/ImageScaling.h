#pragma once

#include "platform/ImageCodec.h"

namespace platform {

// A copy of `source` at the given size with point sampling: each new pixel takes the source pixel under
// its centre. An empty image when either size is not positive.
DecodedImage ScaleNearest(const DecodedImage& source, int width, int height);

}  // namespace platform
