#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>

namespace assetgen {

// The match scene's waypoint scaffolding: the track, the home lanes with their home points and the
// yard spots, as a scene template whose points sit on the cells the board pictures draw.
class WayPointTemplate {
public:
    static nlohmann::ordered_json Build();
    static bool Write(const std::filesystem::path& path);
};

}  // namespace assetgen
