/*
 * Keeps the routes in one list and scans all of it for each request. Matches compares paths only;
 * Dispatch then filters by method and ranks what is left. The list has no lock, so add the routes
 * before requests arrive on other threads.
 */
#include "server/net/Router.h"

#include <algorithm>

namespace server::net {

void Router::Add(std::string method, std::string path, RouteHandler handler) {
    routes_.push_back(Route{std::move(method), std::move(path), false, std::move(handler)});
}

void Router::AddPrefix(std::string method, std::string prefix, RouteHandler handler) {
    routes_.push_back(Route{std::move(method), std::move(prefix), true, std::move(handler)});
}

bool Router::Matches(const Route& route, std::string_view path) const {
    if (!route.isPrefix) return route.path == path;
    // The path must be longer than the prefix: "/files/" matches "/files/a" but not "/files/"
    // itself.
    return path.size() > route.path.size() && path.substr(0, route.path.size()) == route.path;
}

HttpResponse Router::Dispatch(const HttpRequest& request) const {
    const Route* best = nullptr;
    bool pathKnown = false;
    for (const Route& route : routes_) {
        if (!Matches(route, request.path)) continue;
        pathKnown = true;
        // A GET route also serves HEAD. Methods are filtered before ranking, so a prefix route
        // with the right method beats an exact one with another.
        if (route.method != request.method && !(request.method == "HEAD" && route.method == "GET")) continue;
        // For "/a/b/c", "/a/b/" replaces "/a/"; on a tie the first added stays.
        if (!best || (best->isPrefix && (!route.isPrefix || route.path.size() > best->path.size()))) best = &route;
    }
    if (best) return best->handler(request);
    if (pathKnown) return HttpResponse::JsonError(405, "Method not allowed");
    return HttpResponse::JsonError(404, "Not found");
}

std::vector<std::string> Router::ExactPaths() const {
    std::vector<std::string> paths;
    for (const Route& route : routes_) {
        if (!route.isPrefix && std::find(paths.begin(), paths.end(), route.path) == paths.end())
            paths.push_back(route.path);
    }
    return paths;
}

std::vector<std::string> Router::Prefixes() const {
    std::vector<std::string> prefixes;
    for (const Route& route : routes_) {
        if (route.isPrefix && std::find(prefixes.begin(), prefixes.end(), route.path) == prefixes.end())
            prefixes.push_back(route.path);
    }
    return prefixes;
}

}  // namespace server::net
