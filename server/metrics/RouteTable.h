#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace server::metrics {

struct RoutePattern {
    std::string path;
    // Matches every longer path that starts with it, as the router's prefix routes do.
    bool isPrefix = false;
};

// Names a request's path by its route in the server's table, so that paths nobody routes (scans, random
// probes) all count under one label and the series stay as many as the routes, whatever clients send.
// Read-only once made: any thread may ask.
class RouteTable {
public:
    static constexpr std::size_t kOther = 0;
    static constexpr const char* kOtherLabel = "other";

    explicit RouteTable(const std::vector<RoutePattern>& routes);

    // The route's index (exact paths first, then the longest prefix), or kOther.
    std::size_t Find(std::string_view path) const;
    std::size_t Size() const { return labels_.size(); }
    // The route's path, a prefix route's with "*" after it; "other" for kOther.
    const std::string& Label(std::size_t route) const { return labels_[route]; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::size_t AddLabel(std::string label);

    std::vector<std::string> labels_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> exact_;
    // Longest first, so the first match is the longest.
    std::vector<std::pair<std::string, std::size_t>> prefixes_;
};

}  // namespace server::metrics
