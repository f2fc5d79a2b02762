#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "server/http/Authenticator.h"
#include "server/http/Services.h"
#include "server/net/Router.h"

namespace server::http {

// Money the player gets or spends inside the game: buying an item from the wallet, and the one-time
// rewards for following the game on social platforms.
class ShopApi {
public:
    static constexpr std::int64_t kSocialRewardPaise = 100;

    explicit ShopApi(const Services& services) : services_(services), authenticator_(services) {}

    void Register(net::Router& router, const std::string& base);
    net::HttpResponse Purchase(const net::HttpRequest& request);
    net::HttpResponse SocialReward(const net::HttpRequest& request, const std::string& platform);

private:
    nlohmann::json BuyItem(store::Connection& connection, const store::Account& account, const std::string& itemId,
                           const std::optional<std::string>& key) const;

    const Services& services_;
    Authenticator authenticator_;
};

}  // namespace server::http
