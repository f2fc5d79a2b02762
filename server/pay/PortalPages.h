#pragma once

#include "server/net/Router.h"

namespace server::pay {

// The game's public pages: the landing page, the privacy policy and the terms and conditions.
class PortalPages {
public:
    static void Register(net::Router& router);
};

}  // namespace server::pay
