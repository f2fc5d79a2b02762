#pragma once

#include <map>
#include <string>

#include "server/game/GameLoop.h"
#include "server/game/IdentityResolver.h"

namespace server::game::testing {

// Session tokens the test hands out; the answer comes back on the loop later, as the store's does.
class TokenBook final : public IdentityResolver {
public:
    explicit TokenBook(GameLoop& loop) : loop_(loop) {}

    void Add(const std::string& token, PlayerIdentity identity) { identities_[token] = std::move(identity); }
    void Identify(std::string token, Done done) override {
        const auto found = identities_.find(token);
        std::optional<PlayerIdentity> identity;
        if (found != identities_.end()) identity = found->second;
        loop_.Post([done = std::move(done), identity] { done(identity); });
    }

private:
    GameLoop& loop_;
    std::map<std::string, PlayerIdentity> identities_;
};

}  // namespace server::game::testing
