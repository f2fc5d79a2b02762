#pragma once

#include <functional>
#include <optional>
#include <string>

#include "server/game/PlayerIdentity.h"

namespace server::game {

// Turns the session token of a connect request into the account it belongs to. `done` runs on the game
// loop with nothing for a missing, expired or revoked token or a blocked account.
class IdentityResolver {
public:
    using Done = std::function<void(std::optional<PlayerIdentity> identity)>;

    virtual ~IdentityResolver() = default;
    virtual void Identify(std::string token, Done done) = 0;
};

}  // namespace server::game
