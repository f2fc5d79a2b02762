#pragma once

#include <string>

#include "server/http/Authenticator.h"
#include "server/http/Services.h"
#include "server/net/Router.h"

namespace server::http {

// A finished table's dice proof (docs/dice.md), for its own players to check: the seed, the client seeds and
// every roll. Nobody else reads it, and nobody reads it while the match runs.
class DiceProofApi {
public:
    explicit DiceProofApi(const Services& services) : services_(services), authenticator_(services) {}

    void Register(net::Router& router, const std::string& base);
    net::HttpResponse Get(const net::HttpRequest& request);

private:
    const Services& services_;
    Authenticator authenticator_;
};

}  // namespace server::http
