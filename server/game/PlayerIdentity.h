#pragma once

#include <cstdint>
#include <string>

namespace server::game {

// Who a connection speaks for: the account of its session token, never a user id it sends.
struct PlayerIdentity {
    std::int64_t accountId = 0;
    std::string userName;
};

}  // namespace server::game
