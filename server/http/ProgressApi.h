#pragma once

#include <string>

#include "server/http/Authenticator.h"
#include "server/http/Services.h"
#include "server/net/Router.h"

namespace server::http {

// The player's progress record (picture name and win counters), kept as the JSON text the game sends.
class ProgressApi {
public:
    static constexpr std::size_t kMaxProgress = 64 * 1024;

    explicit ProgressApi(const Services& services) : services_(services), authenticator_(services) {}

    void Register(net::Router& router, const std::string& base);
    net::HttpResponse Update(const net::HttpRequest& request);
    // Any signed-in player may read anyone's progress: the match shows opponents' pictures from it.
    net::HttpResponse Get(const net::HttpRequest& request);

private:
    const Services& services_;
    Authenticator authenticator_;
};

}  // namespace server::http
