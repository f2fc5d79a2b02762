/*
 * Finds the route for a request by exact path, runs its handler on the calling thread and either
 * responds at once or hands the remaining work to the hashing pool. Dispatch tells the caller
 * whether the path was one of its own, not whether the request succeeded.
 */
#include "server/http/PasswordRouter.h"

#include "server/http/Answers.h"
#include "server/store/StoreError.h"

namespace server::http {

void PasswordRouter::Add(std::string path, Handler handler) {
    routes_.push_back(Route{std::move(path), std::move(handler)});
}

std::vector<std::string> PasswordRouter::Paths() const {
    std::vector<std::string> paths;
    for (const Route& route : routes_) paths.push_back(route.path);
    return paths;
}

bool PasswordRouter::Dispatch(const net::HttpRequest& request, const net::Responder& respond) const {
    for (const Route& route : routes_) {
        if (route.path != request.path) continue;
        // A known path with another method is answered here and still counts as handled, so the
        // caller must not answer it again.
        if (request.method != "POST") {
            respond(net::HttpResponse::JsonError(405, "Method not allowed"));
            return true;
        }
        auto outcome = route.handler(request);
        if (auto* answer = std::get_if<net::HttpResponse>(&outcome)) {
            respond(std::move(*answer));
        } else {
            RunOnPool(route.path, std::get<Work>(std::move(outcome)), respond);
        }
        return true;
    }
    return false;
}

// The job outlives this call, so it holds its own copies of the path and responder; the router is
// held by pointer and must outlive the queued jobs.
void PasswordRouter::RunOnPool(const std::string& path, Work work, const net::Responder& respond) const {
    // The request border for the pool's threads, as the request handler is for the listener's.
    auto job = [this, path, work = std::move(work), respond] {
        try {
            respond(work());
        } catch (const std::exception& fault) {
            if (store::IsStoreError(fault)) storeErrors_.Add();
            log_.Write("error: POST " + path + ": " + fault.what());
            respond(net::HttpResponse::JsonError(500, "Internal server error"));
        }
    };
    if (!pool_.Submit(std::move(job))) respond(Answers::Refused(kBusy));
}

}  // namespace server::http
