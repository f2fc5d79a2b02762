#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "server/auth/HashingPool.h"
#include "server/metrics/Counter.h"
#include "server/net/HttpRequest.h"
#include "server/net/HttpResponse.h"
#include "server/net/HttpServer.h"
#include "server/net/ServerLog.h"

namespace server::http {

// The POST routes whose requests hash or check a password. A handler does its cheap part (reading the body,
// finding the account, the refusals that need no hash) on the request thread and gives back either its
// answer or the work that is left; that work runs on the hashing pool and answers from there. When the
// pool's queue is full the request is refused at once.
class PasswordRouter {
public:
    using Work = std::function<net::HttpResponse()>;
    using Outcome = std::variant<net::HttpResponse, Work>;
    using Handler = std::function<Outcome(const net::HttpRequest&)>;

    static constexpr const char* kBusy = "The server is busy with other logins, please try again in a minute";

    // A database fault in the work left to the pool counts into `storeErrors`.
    PasswordRouter(auth::HashingPool& pool, net::ServerLog& log, metrics::Counter& storeErrors)
        : pool_(pool), log_(log), storeErrors_(storeErrors) {}

    void Add(std::string path, Handler handler);
    std::vector<std::string> Paths() const;
    // False when the path is none of these routes; otherwise the request is answered, now or later.
    [[nodiscard]] bool Dispatch(const net::HttpRequest& request, const net::Responder& respond) const;

private:
    struct Route {
        std::string path;
        Handler handler;
    };

    void RunOnPool(const std::string& path, Work work, const net::Responder& respond) const;

    auth::HashingPool& pool_;
    net::ServerLog& log_;
    metrics::Counter& storeErrors_;
    std::vector<Route> routes_;
};

}  // namespace server::http
