/*
 * Turns a request path into an index that stays fixed once the constructor has run. The
 * constructor gives each distinct route the next position in labels_; Find tries exact_ first,
 * then walks prefixes_.
 */
#include "server/metrics/RouteTable.h"

#include <algorithm>

namespace server::metrics {

RouteTable::RouteTable(const std::vector<RoutePattern>& routes) {
    // Must be the first label added, because kOther is index 0.
    labels_.push_back(kOtherLabel);
    for (const RoutePattern& route : routes) {
        if (!route.isPrefix) {
            // Checked before AddLabel, so a repeated route leaves no label without a route.
            if (!exact_.contains(route.path)) exact_.emplace(route.path, AddLabel(route.path));
            continue;
        }
        const bool isKnown = std::any_of(prefixes_.begin(), prefixes_.end(),
                                         [&](const auto& prefix) { return prefix.first == route.path; });
        if (!isKnown) prefixes_.emplace_back(route.path, AddLabel(route.path + "*"));
    }
    std::stable_sort(prefixes_.begin(), prefixes_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::size_t RouteTable::AddLabel(std::string label) {
    labels_.push_back(std::move(label));
    return labels_.size() - 1;
}

std::size_t RouteTable::Find(std::string_view path) const {
    if (const auto found = exact_.find(path); found != exact_.end()) return found->second;
    for (const auto& [prefix, route] : prefixes_) {
        // Strictly longer: "/img/" matches "/img/a", while "/img/" itself is left to a shorter
        // prefix or kOther.
        if (path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix) return route;
    }
    return kOther;
}

}  // namespace server::metrics
