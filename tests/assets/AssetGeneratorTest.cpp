/*
 * Runs the asset generator once into a temporary folder and checks what it leaves on disk: PNG
 * pictures, WAV sounds, a JSON manifest and a waypoint template. The suite's set-up keeps the
 * folder, the parsed manifest and the result of the run in static members, and each test asserts
 * that result before it looks at any output. Pictures are read back through stb_image, so sizes
 * and colours come from the files themselves. The manifest is then compared with those files, and
 * the boards with the palette and the board geometry.
 */
#include "tools/assetgen/AssetGenerator.h"
#include "tools/assetgen/BoardGeometry.h"
#include "tools/assetgen/Palette.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace assetgen {
namespace {

// One full run of the generator is shared by the tests below: it is what every build does.
class AssetGeneratorTest : public testing::Test {
protected:
    // GoogleTest calls this once before the suite's first test, not once per test, which is why
    // everything it fills in has to be static.
    static void SetUpTestSuite() {
        // CTest runs each case in a process of its own, several at once: each needs its own folder.
        folder_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                            ("quilla_assets_tests-" + std::to_string(::getpid())) / "generated");
        // Files left by an earlier process that had the same id would satisfy the existence checks
        // even if this run wrote nothing. Removing a folder that does not exist is not an error.
        std::filesystem::remove_all(*folder_);
        succeeded_ = AssetGenerator(*folder_).Run();
        std::ifstream file(*folder_ / "manifest.json");
        // The last argument turns exceptions off, so a missing or malformed manifest becomes a
        // discarded value that a test can report instead of a throw out of the set-up.
        manifest_ = new nlohmann::json(nlohmann::json::parse(file, nullptr, false));
    }
    static void TearDownTestSuite() {
        // Removes the parent so that the folder carrying the process id goes too, not just
        // "generated" inside it. The path is still needed here, so this has to come before the
        // delete.
        std::filesystem::remove_all(folder_->parent_path());
        delete folder_;
        delete manifest_;
    }

    // Made in the suite's set-up and freed in its tear-down. The tests share these objects, so a
    // change made by one test would be seen by those after it.
    static std::filesystem::path* folder_;
    static nlohmann::json* manifest_;
    static bool succeeded_;
};

std::filesystem::path* AssetGeneratorTest::folder_ = nullptr;
nlohmann::json* AssetGeneratorTest::manifest_ = nullptr;
bool AssetGeneratorTest::succeeded_ = false;

// Returns names in the form the manifest uses as keys: the path below "pictures" without the
// extension. The 22 fixed names are followed by families built in loops, 138 names in all.
std::vector<std::string> RequiredPictures() {
    std::vector<std::string> names{"Tokens/ActiveTokenEffect",
                                   "Dices/Glow",
                                   "Panels/TurnGlow",
                                   "Panels/TimerBar",
                                   "Panels/Arrow",
                                   "Life/Full",
                                   "Life/Empty",
                                   "user_icon/user",
                                   "Icons/chat",
                                   "Icons/gift",
                                   "UI/Panel",
                                   "UI/PanelDark",
                                   "UI/Card",
                                   "UI/Input",
                                   "UI/ToggleOn",
                                   "UI/ToggleOff",
                                   "UI/BarFrame",
                                   "UI/BarFill",
                                   "UI/Background",
                                   "UI/Logo",
                                   "UI/PhotoFrame",
                                   "UI/White"};
    // Gives 18 names per colour: one in each of four folders, six dice faces and eight animation
    // frames.
    for (const char* color : {"BLUE", "YELLOW", "GREEN", "RED"}) {
        for (const char* folder : {"Boards/", "Tokens/", "Left/", "Panels/"})
            names.push_back(std::string(folder) + color);
        for (int pips = 1; pips <= 6; ++pips)
            names.push_back(std::string("Dices/") + color + "Dice/" + std::to_string(pips));
        // Frames count from 0 while pips count from 1. The zero in front is a literal, so the
        // names run from 00 to 07, and a frame 10 would come out as 010.
        for (int frame = 0; frame < 8; ++frame)
            names.push_back(std::string("Dices/") + color + "DiceAnimation/0" + std::to_string(frame));
    }
    for (int avatar = 1; avatar <= 8; ++avatar) names.push_back("user_icon/avatar" + std::to_string(avatar));
    for (const char* gift : {"rose", "cake", "trophy", "heart", "crown", "star"})
        names.push_back(std::string("Gift/") + gift);
    for (const char* icon :
         {"coin",        "wallet", "settings", "back", "close", "profile", "support", "share", "trophy", "history",
          "leaderboard", "music",  "sound",    "info", "play",  "friends", "kyc",     "bank",  "lock",   "star"}) {
        names.push_back(std::string("Icons/") + icon);
    }
    for (const char* button : {"Green", "Blue", "Red", "Orange", "Grey"}) {
        names.push_back(std::string("UI/Button") + button);
        names.push_back(std::string("UI/Button") + button + "Pressed");
    }
    return names;
}

TEST_F(AssetGeneratorTest, EveryPictureTheGameNamesIsWrittenAndListedWithItsSize) {
    ASSERT_TRUE(succeeded_);
    ASSERT_FALSE(manifest_->is_discarded());
    for (const std::string& name : RequiredPictures()) {
        // Has to come before the lookup below: on a JSON value that is not const, operator[] adds
        // a null entry for a missing key instead of failing.
        ASSERT_TRUE((*manifest_)["pictures"].contains(name)) << name;
        const nlohmann::json& entry = (*manifest_)["pictures"][name];
        std::filesystem::path file = *folder_ / "pictures" / (name + ".png");
        int width = 0, height = 0, channels = 0;
        // Reads the size from the picture's header without decoding the pixels, which is enough to
        // compare it with the manifest.
        ASSERT_TRUE(stbi_info(file.string().c_str(), &width, &height, &channels)) << name;
        EXPECT_EQ(entry["width"], width) << name;
        EXPECT_EQ(entry["height"], height) << name;
    }
    // The loop proves only that manifest and files agree with each other. These fixed numbers also
    // catch a size that changed in both at once.
    EXPECT_EQ((*manifest_)["pictures"]["Boards/BLUE"]["width"], 1024);
    EXPECT_EQ((*manifest_)["pictures"]["UI/Background"]["height"], 1920);
    EXPECT_EQ((*manifest_)["pictures"]["UI/White"]["width"], 8);
}

TEST_F(AssetGeneratorTest, StretchedPicturesDeclareASliceBorderThatLeavesAMiddle) {
    ASSERT_TRUE(succeeded_);
    for (const char* name : {"UI/ButtonGreen", "UI/ButtonGreenPressed", "UI/Panel", "UI/PanelDark", "UI/Card",
                             "UI/Input", "UI/BarFrame", "UI/BarFill", "Panels/BLUE", "Panels/TurnGlow"}) {
        // If the picture is not listed, this yields a null entry, for which contains returns
        // false, so the next line fails with the picture's name.
        const nlohmann::json& entry = (*manifest_)["pictures"][name];
        ASSERT_TRUE(entry.contains("slice")) << name;
        const nlohmann::json& slice = entry["slice"];
        // Strictly less, so at least one column is left between the borders: with a width of 100,
        // borders of 50 and 50 fail while 50 and 49 pass. The next line asks the same of the rows.
        EXPECT_LT(slice["left"].get<int>() + slice["right"].get<int>(), entry["width"].get<int>()) << name;
        EXPECT_LT(slice["top"].get<int>() + slice["bottom"].get<int>(), entry["height"].get<int>()) << name;
    }
}

TEST_F(AssetGeneratorTest, EverySoundIsWrittenAndListedWithItsLength) {
    ASSERT_TRUE(succeeded_);
    for (const char* name : {"Click", "TokenMove", "TokenSafeArea", "TokenPass", "TokenKill", "Dice", "Win", "Lose",
                             "TurnAlert", "CountdownTick", "Music"}) {
        ASSERT_TRUE((*manifest_)["sounds"].contains(name)) << name;
        std::filesystem::path file = *folder_ / "sounds" / (std::string(name) + ".wav");
        ASSERT_TRUE(std::filesystem::exists(file)) << name;
        double seconds = (*manifest_)["sounds"][name]["seconds"];
        // Takes off the 44-byte header and divides by two bytes per sample at 44100 samples a
        // second, so a file of 88244 bytes lasts one second. The tolerance of a millisecond leaves
        // room for a rounded length in the manifest.
        double fromSize = static_cast<double>(std::filesystem::file_size(file) - 44) / (2.0 * 44100.0);
        EXPECT_NEAR(seconds, fromSize, 1e-3) << name;
    }
}

TEST_F(AssetGeneratorTest, EachBoardHasItsColourAtSeatZeroAndTheOthersInColourOrder) {
    ASSERT_TRUE(succeeded_);
    for (BoardColor board : Palette::kBoardColors) {
        std::filesystem::path file = *folder_ / "pictures" / "Boards" / (Palette::Name(board) + ".png");
        int width = 0, height = 0, channels = 0;
        // The 4 asks for RGBA whatever the file holds, which the pixel offset below relies on.
        // Memory from stb_image has to go back through stbi_image_free, hence the deleter.
        std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
            stbi_load(file.string().c_str(), &width, &height, &channels, 4), stbi_image_free);
        ASSERT_NE(pixels, nullptr);
        float cell = static_cast<float>(width) / BoardGeometry::kCells;
        for (int seat = 0; seat < BoardGeometry::kSeats; ++seat) {
            // Sample the yard's coloured margin, half a cell in from its corner, and find the nearest seat colour.
            Cell corner = BoardGeometry::YardTopLeft(seat);
            // On a picture 1024 pixels wide with 15 cells, a cell is about 68.27 pixels. Seat 0's
            // yard starts at cell (0, 9), so the sample is taken at pixel (34, 648).
            int x = static_cast<int>((static_cast<float>(corner.x) + 0.5f) * cell),
                y = static_cast<int>((static_cast<float>(corner.y) + 0.5f) * cell);
            const stbi_uc* p = pixels.get() + (y * width + x) * 4;
            BoardColor nearest = BoardColor::BLUE;
            // Above any squared distance between two byte colours, which is at most 3 * 255 * 255
            // = 195075, so the first candidate replaces it.
            float best = 1e9f;
            for (BoardColor candidate : Palette::kBoardColors) {
                Color c = Palette::Of(candidate);
                // Palette channels run from 0 to 1 and are scaled to bytes here. Squared distances
                // order the candidates just as true distances would, so no root is taken.
                float dr = c.r * 255 - p[0], dg = c.g * 255 - p[1], db = c.b * 255 - p[2];
                float distance = dr * dr + dg * dg + db * db;
                // The comma keeps both assignments under the condition. On a tie the earlier
                // colour stays.
                if (distance < best) best = distance, nearest = candidate;
            }
            EXPECT_EQ(nearest, Palette::Following(board, seat)) << Palette::Name(board) << " board, seat " << seat;
        }
    }
}

TEST_F(AssetGeneratorTest, WayPointTemplateIsWrittenBesideThePictures) {
    ASSERT_TRUE(succeeded_);
    // The template goes below "templates", outside the pictures folder. A missing file parses to a
    // discarded value, which the assertion below reports.
    std::ifstream file(*folder_ / "templates" / "generated" / "MatchWayPoints.json");
    nlohmann::json waypoints = nlohmann::json::parse(file, nullptr, false);
    ASSERT_FALSE(waypoints.is_discarded());
    EXPECT_EQ(waypoints["name"], "WayPoints");
}

}  // namespace
}  // namespace assetgen
