/*
 * Encodes a clip as a mono 16-bit WAV image in memory and then writes it to disk in one piece. The
 * header's sizes are worked out from the sample count before any sample is added. The order and
 * widths of the header fields must therefore stay in step with those sizes.
 */
#include "tools/assetgen/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string_view>

namespace assetgen {
namespace {

// Byte by byte: GCC 12 at -O3 reports a false buffer overflow for a range insert into a reserved vector.
void PutText(std::vector<std::uint8_t>& bytes, std::string_view text) {
    for (char letter : text) bytes.push_back(static_cast<std::uint8_t>(letter));
}

// Lowest byte first: 0x1234 in two bytes gives 34 12. More than four bytes would shift past the
// value's width, which is undefined.
void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) bytes.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu));
}

}  // namespace

std::vector<std::uint8_t> WavWriter::Encode(const AudioClip& clip) {
    constexpr std::uint32_t kBytesPerSample = 2;
    auto dataSize = static_cast<std::uint32_t>(clip.SampleCount() * kBytesPerSample);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(44 + dataSize);
    PutText(bytes, "RIFF");
    // Counts what follows this field: the 44 header bytes less the first 8, plus the samples.
    PutLittleEndian(bytes, 36 + dataSize, 4);
    PutText(bytes, "WAVE");
    PutText(bytes, "fmt ");
    PutLittleEndian(bytes, 16, 4);
    PutLittleEndian(bytes, 1, 2);  // PCM
    PutLittleEndian(bytes, 1, 2);  // mono
    PutLittleEndian(bytes, AudioClip::kSampleRate, 4);
    PutLittleEndian(bytes, AudioClip::kSampleRate * kBytesPerSample, 4);
    PutLittleEndian(bytes, kBytesPerSample, 2);
    PutLittleEndian(bytes, 16, 2);
    PutText(bytes, "data");
    PutLittleEndian(bytes, dataSize, 4);
    for (float sample : clip.Samples()) {
        // Clamped first, since a louder sample would not fit in 16 bits.
        auto value = static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
        PutLittleEndian(bytes, static_cast<std::uint16_t>(value), 2);
    }
    return bytes;
}

bool WavWriter::Write(const std::filesystem::path& path, const AudioClip& clip) {
    std::vector<std::uint8_t> bytes = Encode(clip);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // After a failed open the write does nothing and the stream stays failed, so this gives false.
    return static_cast<bool>(file);
}

}  // namespace assetgen
