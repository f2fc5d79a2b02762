/*
 * Builds a JSON tree of named points from the board geometry and saves it as text. Build nests a
 * container for the track, one for the lanes and one for the yards under a single root, and every
 * point's position goes through PositionOf, which converts board coordinates to design coordinates
 * and rounds them. Write serializes a fresh Build, so no state is kept between calls.
 */
#include "tools/assetgen/WayPointTemplate.h"

#include "tools/assetgen/BoardGeometry.h"

#include <cmath>
#include <fstream>
#include <string>

namespace assetgen {
namespace {

using Json = nlohmann::ordered_json;

// Rounds to three decimals as a double, because a widened float would dump its noise: 0.1f would
// print as 0.10000000149011612, but comes out of here as 0.1.
double Rounded(float value) { return std::round(static_cast<double>(value) * 1000.0) / 1000.0; }

Json PositionOf(Vec2 boardPoint) {
    Vec2 design = BoardGeometry::ToDesign(boardPoint);
    return Json::array({Rounded(design.x), Rounded(design.y)});
}

Json Point(const std::string& name, Vec2 boardPoint) {
    return Json{{"name", name}, {"position", PositionOf(boardPoint)}};
}

// A token's drawing layer is read from its point's name, so track and lane points are named by it.
Json LayeredPoint(Vec2 boardPoint) {
    return Point(std::to_string(BoardGeometry::DrawingLayer(boardPoint)), boardPoint);
}

Json Container(const std::string& name, Json children) {
    float size = BoardGeometry::kDesignBoardSize;
    return Json{{"name", name},       {"anchor", {0.5, 0.5}}, {"pivot", {0.5, 0.5}},
                {"position", {0, 0}}, {"size", {size, size}}, {"children", std::move(children)}};
}

Json MainWayPoints() {
    Json points = Json::array();
    for (const Cell& cell : BoardGeometry::Track()) points.push_back(LayeredPoint(BoardGeometry::CentreOf(cell)));
    return Container("mainWayPoints", std::move(points));
}

Json ChildWayPoints() {
    Json seats = Json::array();
    for (int seat = 0; seat < BoardGeometry::kSeats; ++seat) {
        Json points = Json::array();
        for (const Cell& cell : BoardGeometry::Lane(seat))
            points.push_back(LayeredPoint(BoardGeometry::CentreOf(cell)));
        // The home point is added after the lane's cells, so it is the last child of its seat's
        // container.
        points.push_back(LayeredPoint(BoardGeometry::HomePoint(seat)));
        seats.push_back(Container(std::to_string(seat), std::move(points)));
    }
    return Container("childWayPoint", std::move(seats));
}

Json Yards() {
    Json seats = Json::array();
    for (int seat = 0; seat < BoardGeometry::kSeats; ++seat) {
        Json spots = Json::array();
        int token = 0;
        // Yard spots are named by their order within the seat, starting again at 0 for each seat,
        // not by drawing layer.
        for (Vec2 spot : BoardGeometry::YardSpots(seat)) spots.push_back(Point(std::to_string(token++), spot));
        seats.push_back(Container(std::to_string(seat), std::move(spots)));
    }
    return Container("Yards", std::move(seats));
}

}  // namespace

nlohmann::ordered_json WayPointTemplate::Build() {
    Json root = Container("WayPoints", Json::array({MainWayPoints(), ChildWayPoints(), Yards()}));
    root["active"] = true;
    return root;
}

bool WayPointTemplate::Write(const std::filesystem::path& path) {
    // Opening a stream does not create folders, so they must exist first. This call throws when it
    // fails, while a failed open makes the function return false.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path);
    file << Build().dump(2) << '\n';
    return static_cast<bool>(file);
}

}  // namespace assetgen
