#pragma once

#include "tools/assetgen/AudioClip.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace assetgen {

// Saves a clip as a 16-bit PCM mono WAV file at the clip's sample rate.
class WavWriter {
public:
    static std::vector<std::uint8_t> Encode(const AudioClip& clip);
    static bool Write(const std::filesystem::path& path, const AudioClip& clip);
};

}  // namespace assetgen
