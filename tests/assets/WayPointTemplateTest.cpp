/*
 * Checks the JSON node tree that places the waypoints of a match: the main track, four lanes that
 * end in a home point, and the yard spots. The tests build the tree in memory, find its groups by
 * name and compare the positions with BoardGeometry, after a conversion to design units done here
 * on its own. The last test writes the tree to disk and compares what it reads back. The order of
 * the children carries meaning, since tracks, lanes and tokens are looked up by index.
 */
#include "tools/assetgen/BoardGeometry.h"
#include "tools/assetgen/WayPointTemplate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace assetgen {
namespace {

using Json = nlohmann::ordered_json;

// Returns the first child with that name, or null if there is none. The pointer leads into the
// given node, so the tree has to outlive it. A node without "children" makes at() throw, which
// fails the test.
const Json* ChildNamed(const Json& node, const std::string& name) {
    for (const Json& child : node.at("children")) {
        if (child.at("name") == name) return &child;
    }
    return nullptr;
}

// Repeats the conversion from cells to design units instead of calling ToDesign, so an error there
// cannot hide itself. Board point (6.5, 13.5) has to come out near (-66.67, -400). The tolerance
// of 0.01 leaves room for rounded coordinates.
void ExpectPointAt(const Json& point, Vec2 boardPoint, const std::string& what) {
    const float cell = 1000.0f / 15.0f;
    float x = (boardPoint.x - 7.5f) * cell, y = (7.5f - boardPoint.y) * cell;
    ASSERT_TRUE(point.contains("position")) << what;
    EXPECT_NEAR(point["position"][0].get<double>(), x, 0.01) << what;
    EXPECT_NEAR(point["position"][1].get<double>(), y, 0.01) << what;
}

// The number in the name is the drawing layer. A name that does not start with a number makes stoi
// throw and so fails the test.
int NameAsLayer(const Json& point) { return std::stoi(point.at("name").get<std::string>()); }

TEST(WayPointTemplateTest, RootIsTheBoardSizedWayPointsNodeWithItsThreeGroups) {
    Json root = WayPointTemplate::Build();
    EXPECT_EQ(root.at("name"), "WayPoints");
    EXPECT_EQ(root.at("size"), Json::array({1000.0, 1000.0}));
    for (const char* group : {"mainWayPoints", "childWayPoint", "Yards"})
        EXPECT_NE(ChildNamed(root, group), nullptr) << group;
}

TEST(WayPointTemplateTest, MainWayPointsStandOnTheTrackInOrderNamedByTheirRowLayer) {
    Json root = WayPointTemplate::Build();
    const Json& main = *ChildNamed(root, "mainWayPoints");
    ASSERT_EQ(main.at("children").size(), 52u);
    for (std::size_t i = 0; i < 52; ++i) {
        const Json& point = main["children"][i];
        Cell cell = BoardGeometry::Track()[i];
        ExpectPointAt(point, BoardGeometry::CentreOf(cell), "track " + std::to_string(i));
        // Squares in the same row share a name, so the name does not identify a square; its index
        // does. The first square, {6, 13}, is named 113.
        EXPECT_EQ(NameAsLayer(point), 100 + cell.y) << "track " << i;
        // Just the two keys checked above, so a size or an empty child list added to a waypoint
        // would fail here.
        EXPECT_EQ(point.size(), 2u) << "a waypoint carries only its name and position";
    }
}

TEST(WayPointTemplateTest, EachSeatHasItsFiveLaneSquaresThenItsHomePoint) {
    Json root = WayPointTemplate::Build();
    const Json& lanes = *ChildNamed(root, "childWayPoint");
    ASSERT_EQ(lanes.at("children").size(), 4u);
    for (int seat = 0; seat < 4; ++seat) {
        const Json& lane = lanes["children"][static_cast<std::size_t>(seat)];
        EXPECT_EQ(lane.at("name"), std::to_string(seat));
        // Indexes 0 to 4 are the lane squares in walking order, and index 5 is the home point.
        ASSERT_EQ(lane.at("children").size(), 6u);
        for (int i = 0; i < 5; ++i) {
            Cell cell = BoardGeometry::Lane(seat)[static_cast<std::size_t>(i)];
            const Json& point = lane["children"][static_cast<std::size_t>(i)];
            ExpectPointAt(point, BoardGeometry::CentreOf(cell),
                          "seat " + std::to_string(seat) + " lane " + std::to_string(i));
            EXPECT_EQ(NameAsLayer(point), 100 + cell.y);
        }
        Vec2 home = BoardGeometry::HomePoint(seat);
        ExpectPointAt(lane["children"][5], home, "home of seat " + std::to_string(seat));
        // The cast drops the fraction and leaves the row the home point lies in, so a y of 8.5
        // would give layer 108.
        EXPECT_EQ(NameAsLayer(lane["children"][5]), 100 + static_cast<int>(home.y));
    }
}

TEST(WayPointTemplateTest, YardSpotsAreNamedByTokenAndSitOnTheYardCircles) {
    Json root = WayPointTemplate::Build();
    const Json& yards = *ChildNamed(root, "Yards");
    ASSERT_EQ(yards.at("children").size(), 4u);
    for (int seat = 0; seat < 4; ++seat) {
        const Json& yard = yards["children"][static_cast<std::size_t>(seat)];
        ASSERT_EQ(yard.at("children").size(), 4u);
        for (int token = 0; token < 4; ++token) {
            const Json& spot = yard["children"][static_cast<std::size_t>(token)];
            // Yard spots are named by token index, 0 to 3, unlike the track and lane points, whose
            // names are layers.
            EXPECT_EQ(spot.at("name"), std::to_string(token));
            ExpectPointAt(spot, BoardGeometry::YardSpots(seat)[static_cast<std::size_t>(token)], "yard spot");
        }
    }
}

TEST(WayPointTemplateTest, WrittenFileReadsBackAsTheSameTemplate) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quilla_waypoints-" + std::to_string(::getpid()));
    // Nothing here creates the folder or "templates" inside it, so Write has to make the folders
    // on the way to the file.
    std::filesystem::path path = folder / "templates" / "MatchWayPoints.json";
    ASSERT_TRUE(WayPointTemplate::Write(path));
    std::ifstream file(path);
    // Equality is exact, so the numbers have to survive the trip through text unchanged. An
    // ordered_json object keeps its keys in the order they were added, and that order is compared
    // too.
    EXPECT_EQ(Json::parse(file), WayPointTemplate::Build());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace assetgen
