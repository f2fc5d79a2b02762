// The session token of a connect request, as the back office reads it: a live one names its account; a
// missing, unknown, expired or revoked one, or a blocked account, names nobody.
#include <gtest/gtest.h>

#include "server/store/AccountStore.h"
#include "tests/gameserver/GameWorld.h"

namespace server::game::testing {
namespace {

class IdentityTest : public ::testing::Test {
protected:
    // The answer arrives through a callback, so the loop is run before it is read. The flag tells
    // an answer that names nobody from no answer at all; both would leave the optional empty.
    std::optional<PlayerIdentity> Identify(const std::string& token) {
        std::optional<PlayerIdentity> answer;
        bool isAnswered = false;
        world_.BackOffice().Identify(token, [&](std::optional<PlayerIdentity> identity) {
            answer = std::move(identity);
            isAnswered = true;
        });
        world_.Loop().RunPosted();
        EXPECT_TRUE(isAnswered);
        return answer;
    }
    std::string Issue(std::int64_t accountId) {
        auto connection = world_.Pool().Acquire();
        return world_.Sessions().Issue(*connection, accountId);
    }

    GameWorld world_;
    // Declared after world_, because its initialiser creates the account in that world.
    PlayerIdentity asha_ = world_.Account("Asha", 0);
};

TEST_F(IdentityTest, ALiveTokenNamesItsAccount) {
    const auto identity = Identify(Issue(asha_.accountId));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->accountId, asha_.accountId);
    EXPECT_EQ(identity->userName, "Asha");
}

TEST_F(IdentityTest, NoOtherTokenNamesAnybody) {
    // Both tokens belong to the same good account, so only the revocation can explain why one is
    // refused while the other still works.
    const std::string expiring = Issue(asha_.accountId);
    const std::string revoked = Issue(asha_.accountId);
    {
        auto connection = world_.Pool().Acquire();
        world_.Sessions().Revoke(*connection, revoked);
    }
    const auto blocked = world_.Account("Blocked", 0);
    // Issued before the account is blocked: blocking has to end sessions that already exist.
    const std::string ofBlocked = Issue(blocked.accountId);
    {
        auto connection = world_.Pool().Acquire();
        store::AccountStore(*connection).SetBlocked(blocked.accountId, true, "test");
    }
    EXPECT_FALSE(Identify(""));
    EXPECT_FALSE(Identify("not-a-token"));
    EXPECT_FALSE(Identify(std::string(1000, 'a')));
    EXPECT_FALSE(Identify(revoked));
    EXPECT_FALSE(Identify(ofBlocked));
    // Checked while still live, so that the refusal after the clock moves can only come from its
    // age.
    EXPECT_TRUE(Identify(expiring));
    // Moves the clock by exactly the lifetime, so the token must already be dead at that very
    // second.
    world_.Clock().Advance(auth::SessionTokens::kLifetimeSeconds);
    EXPECT_FALSE(Identify(expiring)) << "thirty days on, the token has expired";
}

}  // namespace
}  // namespace server::game::testing
