/*
 * Writes small pictures and sounds and reads them back byte by byte or through stb_image, to prove
 * that the files hold what was put in. The PNG tests cover colour, transparency and a failed
 * write; the WAV tests cover the header fields and the scaling of samples. This source also
 * compiles the body of stb_image, which may happen in just one source of a program.
 */
#include "tools/assetgen/AudioClip.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/PngWriter.h"
#include "tools/assetgen/WavWriter.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <unistd.h>

namespace assetgen {
namespace {

std::filesystem::path TestFolder() {
    // One folder per test process: CTest runs the cases side by side.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quilla_assets_tests-" + std::to_string(::getpid()));
    // Does nothing if the folder exists. The AssetGeneratorTest suite deletes a folder of the same
    // name when it ends, so within a shared process it may have to be made again.
    std::filesystem::create_directories(folder);
    return folder;
}

// Puts together a number whose lowest byte comes first: 0x44 followed by 0xAC gives 0xAC44, which
// is 44100. The count may be at most 4, and the caller has to make sure the bytes are there.
std::uint32_t ReadLittleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    return value;
}

TEST(PngWriterTest, WrittenPictureReadsBackWithItsSizeColoursAndTransparency) {
    Canvas canvas(40, 20);
    canvas.Fill(Shape::Box({0, 0}, {20, 20}), Color::Hex(0xE53935));
    // Covers only the upper half of the right side, so the lower right stays untouched and must
    // read back as fully transparent.
    canvas.Fill(Shape::Box({20, 0}, {40, 10}), Color::Hex(0x2F7DE1, 0.5f));
    std::filesystem::path path = TestFolder() / "picture.png";
    ASSERT_TRUE(PngWriter::Write(path, canvas));

    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
        stbi_load(path.string().c_str(), &width, &height, &channels, 4), stbi_image_free);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 20);
    // Four bytes per pixel, row by row: pixel (30, 5) of this picture starts at byte (5 * 40 + 30)
    // * 4 = 920.
    auto pixel = [&](int x, int y) { return pixels.get() + (y * width + x) * 4; };
    struct Expected {
        int x, y;
        int r, g, b, a;
    };
    // An alpha of 0.5 is 127.5 in bytes and is stored as 128. The blue keeps its full channel
    // values beside it, because PNG stores colour that is not multiplied by alpha.
    for (const Expected& e : {Expected{5, 5, 0xE5, 0x39, 0x35, 255}, Expected{30, 5, 0x2F, 0x7D, 0xE1, 128},
                              Expected{30, 15, 0, 0, 0, 0}}) {
        const stbi_uc* p = pixel(e.x, e.y);
        EXPECT_EQ(p[3], e.a) << e.x << "," << e.y;
        // The colour of a fully transparent pixel cannot be seen, so it is not checked.
        if (e.a == 0) continue;
        EXPECT_NEAR(p[0], e.r, 1) << e.x << "," << e.y;
        EXPECT_NEAR(p[1], e.g, 1);
        EXPECT_NEAR(p[2], e.b, 1);
    }
}

TEST(PngWriterTest, UnwritableFolderIsReportedAsFailure) {
    Canvas canvas(4, 4);
    // The writer does not create missing folders; it returns false, and the caller has to make
    // them first.
    EXPECT_FALSE(PngWriter::Write(TestFolder() / "missing-folder" / "deeper" / "picture.png", canvas));
}

TEST(WavWriterTest, HeaderDescribesSixteenBitMonoPcmAtTheClipsRate) {
    AudioClip clip(441);
    std::vector<std::uint8_t> bytes = WavWriter::Encode(clip);
    ASSERT_EQ(bytes.size(), 44u + 441u * 2u);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    // The RIFF size leaves out the tag and the size field itself: 44 + 882 = 926 bytes in the
    // file, so 918 here.
    EXPECT_EQ(ReadLittleEndian(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(ReadLittleEndian(bytes, 16, 4), 16u);
    EXPECT_EQ(ReadLittleEndian(bytes, 20, 2), 1u) << "PCM";
    EXPECT_EQ(ReadLittleEndian(bytes, 22, 2), 1u) << "mono";
    EXPECT_EQ(ReadLittleEndian(bytes, 24, 4), 44100u);
    // Samples per second times one channel times two bytes: 44100 * 2 = 88200.
    EXPECT_EQ(ReadLittleEndian(bytes, 28, 4), 88200u) << "bytes per second";
    EXPECT_EQ(ReadLittleEndian(bytes, 32, 2), 2u) << "block size";
    EXPECT_EQ(ReadLittleEndian(bytes, 34, 2), 16u) << "bits per sample";
    EXPECT_EQ(std::memcmp(bytes.data() + 36, "data", 4), 0);
    EXPECT_EQ(ReadLittleEndian(bytes, 40, 4), 882u);
    EXPECT_DOUBLE_EQ(clip.Seconds(), 0.01);
}

TEST(WavWriterTest, SamplesAreScaledToSixteenBitsAndOutOfRangeValuesAreClamped) {
    struct Case {
        float sample;
        std::int16_t stored;
    };
    // The scale is 32767 on both sides: 0.5 gives 16383.5, which is rounded away from zero to
    // 16384. Values beyond 1 are cut first, so -3 ends at -32767 and not at -32768.
    const Case cases[] = {{0.0f, 0}, {0.5f, 16384}, {-0.5f, -16384}, {1.0f, 32767}, {1.7f, 32767}, {-3.0f, -32767}};
    AudioClip clip(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) clip[i] = cases[i].sample;
    std::filesystem::path path = TestFolder() / "sound.wav";
    ASSERT_TRUE(WavWriter::Write(path, clip));
    std::ifstream file(path, std::ios::binary);
    // The extra brackets around the first argument keep this from being read as the declaration of
    // a function.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + std::size(cases) * 2u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The cast reads the 16 bits as a signed number, so 0xC000 becomes -16384.
        auto stored = static_cast<std::int16_t>(ReadLittleEndian(bytes, 44 + i * 2, 2));
        EXPECT_EQ(stored, cases[i].stored) << "sample " << cases[i].sample;
    }
}

}  // namespace
}  // namespace assetgen
