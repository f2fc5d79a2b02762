#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/http/AnswerCache.h"
#include "server/http/Services.h"
#include "server/net/Router.h"

namespace server::http {

// What anyone may read, signed in or not: rooms, items, commission, version, maintenance, support
// numbers and the leaderboard.
class InfoApi {
public:
    explicit InfoApi(const Services& services) : services_(services) {}

    void Register(net::Router& router, const std::string& base);
    net::HttpResponse Rooms(const net::HttpRequest& request);
    net::HttpResponse Items(const net::HttpRequest& request);
    net::HttpResponse AdminPercent(const net::HttpRequest& request);
    net::HttpResponse GameVersion(const net::HttpRequest& request);
    net::HttpResponse Maintenance(const net::HttpRequest& request);
    net::HttpResponse SupportMobile(const net::HttpRequest& request);
    net::HttpResponse Leaderboard(const net::HttpRequest& request);

private:
    // Requests without parameters send "{}"; anything else that is not a JSON object is refused.
    static std::optional<net::HttpResponse> CheckEmptyBody(const net::HttpRequest& request);
    std::int64_t CommissionBasisPoints(store::Connection& connection) const;
    // The cached answer of a read-only request, made by render on a pooled connection when stale.
    net::HttpResponse Cached(const net::HttpRequest& request, const std::string& key,
                             const std::function<nlohmann::json(store::Connection&)>& render);

    const Services& services_;
    AnswerCache cache_;
};

}  // namespace server::http
