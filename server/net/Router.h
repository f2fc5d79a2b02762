#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/net/HttpRequest.h"
#include "server/net/HttpResponse.h"

namespace server::net {

using RouteHandler = std::function<HttpResponse(const HttpRequest&)>;

// Finds the handler of a request by method and path: exact paths first, then the longest matching
// prefix route. An unknown path answers 404, a known path with another method 405, both as JSON.
class Router {
public:
    void Add(std::string method, std::string path, RouteHandler handler);
    // Matches every path that starts with the prefix (the handler reads the rest of the path itself).
    void AddPrefix(std::string method, std::string prefix, RouteHandler handler);

    HttpResponse Dispatch(const HttpRequest& request) const;

    // Every path routed, once each: the exact ones, and the prefixes.
    std::vector<std::string> ExactPaths() const;
    std::vector<std::string> Prefixes() const;

private:
    struct Route {
        std::string method;
        std::string path;
        bool isPrefix = false;
        RouteHandler handler;
    };

    bool Matches(const Route& route, std::string_view path) const;

    std::vector<Route> routes_;
};

}  // namespace server::net
