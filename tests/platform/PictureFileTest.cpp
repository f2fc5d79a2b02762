/*
 * Covers loading a picture from disk and finding the folders where pictures are kept. Real files
 * are written into a temporary folder and then read back through PictureFile, or listed through
 * PictureFolders. The environment is replaced by a map behind a lookup function, so the results do
 * not depend on the account that runs the tests.
 */
#include "TemporaryFolder.h"
#include "platform/PictureFile.h"
#include "platform/PictureFolders.h"

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <fstream>
#include <map>

namespace platform {
namespace {

// Four bytes per pixel, all set to 90, alpha included. The cast comes first so that the product is
// computed in size_t and not in int.
DecodedImage Grey(int width, int height) {
    return DecodedImage{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 90)};
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before a test loads the file.
void Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Jpeg(const DecodedImage& image) {
    std::vector<std::uint8_t> bytes;
    // The library delivers the JPEG in pieces, calling the function repeatedly. It takes a plain
    // function pointer, so the lambda cannot capture and gets the vector through the context
    // pointer.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &bytes, image.width, image.height, 4, image.rgba.data(), 90);
    return bytes;
}

// The content decides the type, not the extension. Each refusal has its exact message: three use
// the bare file name, while a path with no picture file behind it is reported in full.
TEST(PictureFileTest, PngAndJpegAreReadAndEverythingElseIsRefusedByName) {
    TemporaryFolder folder("pictures");
    const std::filesystem::path& at = folder.Path();
    Write(at / "photo.png", EncodePng(Grey(5, 3)));
    Write(at / "photo.jpg", Jpeg(Grey(8, 6)));
    std::vector<std::uint8_t> bmp = {'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0,  0x28,
                                     0,   0,   0,    1, 0, 0, 0, 1, 0, 0, 0,    1, 0, 24, 0};
    bmp.resize(0x3A, 0);
    Write(at / "picture.png", bmp);  // a bitmap whatever its name says
    Write(at / "notes.jpg", std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'});
    std::vector<std::uint8_t> damaged = EncodePng(Grey(5, 3));
    // Twenty bytes keep the 8-byte PNG signature but not a complete picture, so the file is
    // recognised as PNG and then fails in decoding. That leads to the "damaged" message instead of
    // the "neither" one.
    damaged.resize(20);
    Write(at / "damaged.png", damaged);

    PictureFileResult png = PictureFile::Load(at / "photo.png");
    ASSERT_TRUE(png.ok()) << png.error;
    EXPECT_EQ(png.image->width, 5);
    PictureFileResult jpeg = PictureFile::Load(at / "photo.jpg");
    ASSERT_TRUE(jpeg.ok()) << jpeg.error;
    EXPECT_EQ(jpeg.image->height, 6);

    const std::map<std::string, std::string> refused = {
        {"picture.png", "Only PNG and JPEG pictures can be chosen: picture.png is neither"},
        {"notes.jpg", "Only PNG and JPEG pictures can be chosen: notes.jpg is neither"},
        {"damaged.png", "damaged.png is damaged or too large to be read as a picture"},
        {"missing.png", "No picture found at " + (at / "missing.png").string()},
    };
    for (const auto& [name, error] : refused) {
        PictureFileResult result = PictureFile::Load(at / name);
        EXPECT_FALSE(result.ok()) << name;
        EXPECT_EQ(result.error, error);
    }
    EXPECT_EQ(PictureFile::Load(at).error, "No picture found at " + at.string()) << "a folder is no picture";
}

// The pictures folder comes first, here taken from the user-dirs file with $HOME filled in, and
// the home folder second.
TEST(PictureFoldersTest, PicturesFolderThenHomeListingPictureNamesInOrder) {
    TemporaryFolder folder("folders");
    std::filesystem::path home = folder.Path() / "home";
    std::filesystem::path photos = home / "Fotos";
    std::filesystem::create_directories(photos);
    std::filesystem::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
    // The names are created out of order, with an upper-case extension and two files of other
    // types, so that sorting, case and filtering are all tested.
    for (const char* name : {"b.JPG", "a.png", "c.jpeg", "notes.txt", "d.gif"}) std::ofstream(photos / name) << "x";
    std::ofstream(home / "selfie.png") << "x";
    // A folder with a picture's name must not turn up in the list of files.
    std::filesystem::create_directories(home / "folder.png");

    std::map<std::string, std::string> variables = {{"HOME", home.string()}};
    // The map is captured by reference, so the variable set further down is visible through the
    // same lookup.
    EnvironmentLookup environment = [&variables](std::string_view name) -> std::optional<std::string> {
        auto found = variables.find(std::string(name));
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
    std::vector<std::filesystem::path> folders = PictureFolders::Folders(environment);
    ASSERT_EQ(folders, (std::vector<std::filesystem::path>{photos, home}));
    std::vector<std::filesystem::path> files = PictureFolders::PictureFiles(folders);
    // Names are sorted within a folder, and the folders keep their given order.
    EXPECT_EQ(files, (std::vector<std::filesystem::path>{photos / "a.png", photos / "b.JPG", photos / "c.jpeg",
                                                         home / "selfie.png"}));

    // The variable wins over the user-dirs file, so Fotos disappears from the list. It names the
    // home folder, which would otherwise appear twice.
    variables["XDG_PICTURES_DIR"] = home.string();
    EXPECT_EQ(PictureFolders::Folders(environment), std::vector<std::filesystem::path>{home})
        << "one folder is listed once";
    // Spaces around a typed path are dropped and a leading ~ becomes HOME; an absolute path passes
    // unchanged.
    EXPECT_EQ(PictureFolders::ExpandTypedPath("  ~/Fotos/a.png ", environment), photos / "a.png");
    EXPECT_EQ(PictureFolders::ExpandTypedPath("/tmp/x.jpg", environment), "/tmp/x.jpg");
}

}  // namespace
}  // namespace platform
