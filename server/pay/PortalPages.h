#pragma once

#include "server/net/Router.h"

namespace server::pay {

// The game's public pages: the landing page, the rules, the privacy policy, the terms and conditions, and
// the support chat page of a number (ChatPrefix followed by the country code and the number).
class PortalPages {
public:
    static constexpr const char* ChatPrefix = "/chat/";

    static void Register(net::Router& router);
};

}  // namespace server::pay
