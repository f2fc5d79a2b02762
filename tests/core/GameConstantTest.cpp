/*
 * Checks how the game's addresses are settled from flags, environment variables and built-in
 * defaults. Every Configure call here gets a lookup over a fixed map in place of the real
 * environment, so variables set on the machine cannot change a result. The addresses are shared by
 * the whole process, so the fixture sets them back to the defaults after each test.
 */
#include "core/GameConstant.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The lookup holds its own copy of the map, so it stays usable after this function returns. A name
// that is not in the map gives nullopt, which differs from a variable set to an empty text.
GameConstant::EnvironmentLookup Environment(std::map<std::string, std::string> values) {
    return [values](std::string_view name) -> std::optional<std::string> {
        auto found = values.find(std::string(name));
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

class GameConstantTest : public ::testing::Test {
protected:
    // Without this, the port 4001 address configured by one test could still be in force when a
    // later one expects the defaults.
    void TearDown() override { GameConstant::Configure({}, Environment({})); }
};

TEST_F(GameConstantTest, EveryRequestResolvesToItsApiAndPath) {
    ASSERT_EQ(GameConstant::Configure({}, Environment({})), "");
    struct Case {
        RequestType request;
        const char* url;
    } cases[] = {
        {RequestType::Registration, "http://127.0.0.1:3010/api/signUp"},
        {RequestType::Login, "http://127.0.0.1:3010/api/login"},
        {RequestType::GetKycDetails, "http://127.0.0.1:3010/quilla/PhpApi/index.php/Kyc/getKyc"},
        {RequestType::SetKycDetails, "http://127.0.0.1:3010/quilla/PhpApi/index.php/Kyc/addKyc"},
        {RequestType::WithdrawBank, "http://127.0.0.1:3010/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount"},
        {RequestType::WithdrawPaytm, "http://127.0.0.1:3010/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount"},
        {RequestType::GetMaintenance, "http://127.0.0.1:3010/api/getMaintainance"},
        {RequestType::getSupportMobile, "http://127.0.0.1:3010/api/getsupportmobile"},
        {RequestType::PurchaseItem, "http://127.0.0.1:3010/api/purchaseDice"},
        {RequestType::GetplayerProgressData, "http://127.0.0.1:3010/api/getplayerProgress"},
    };
    for (const Case& c : cases) EXPECT_EQ(GameConstant::GAME_URLS(c.request), c.url) << RequestTypeName(c.request);
    // The table holds ten requests; this loop walks the enum itself and relies on its values
    // running from 0 to RequestTypeCount - 1.
    for (int i = 0; i < RequestTypeCount; ++i) EXPECT_FALSE(EndpointOf(static_cast<RequestType>(i)).path.empty());
}

TEST_F(GameConstantTest, FlagsBeatTheEnvironmentAndDerivedAddressesFollowTheirBase) {
    std::string error =
        GameConstant::Configure({"GAME_PORTAL_URL=http://127.0.0.1:4000", "BASE_URL=http://127.0.0.1:4001/api"},
                                Environment({{"QUILLA_BASE_URL", "http://127.0.0.1:9999/api"},
                                             {"QUILLA_SOCKET_BASE_URL", "http://127.0.0.1:4002/socket.io/"}}));
    ASSERT_EQ(error, "");
    EXPECT_EQ(GameConstant::BASE_URL, "http://127.0.0.1:4001/api");
    EXPECT_EQ(GameConstant::SOCKET_BASE_URL, "http://127.0.0.1:4002/socket.io/");
    // None of these five is set directly; each must move to port 4000 with the portal address.
    EXPECT_EQ(GameConstant::PRIVACY_POLICY_URL, "http://127.0.0.1:4000/privacy.html");
    EXPECT_EQ(GameConstant::TERMS_AND_CONDITIONS_URL, "http://127.0.0.1:4000/tnc.html");
    EXPECT_EQ(GameConstant::PAYTM_PAYMENT_URL, "http://127.0.0.1:4000/quilla/PhpApi/index.php/Paytm/pay_by_paytm/");
    EXPECT_EQ(GameConstant::RULES_URL, "http://127.0.0.1:4000/rules.html");
    EXPECT_EQ(GameConstant::CHAT_LINK_PREFIX, "http://127.0.0.1:4000/chat/");
}

TEST_F(GameConstantTest, RefusesUnknownSettingsAndEmptyValues) {
    EXPECT_NE(GameConstant::Configure({"BASE_URI=x"}, Environment({})).find("unknown setting \"BASE_URI\""),
              std::string::npos);
    EXPECT_NE(GameConstant::Configure({"BASE_URL="}, Environment({})).find("needs a value"), std::string::npos);
    // A flag without an equals sign is refused like one with nothing after it.
    EXPECT_NE(GameConstant::Configure({"BASE_URL"}, Environment({})).find("needs a value"), std::string::npos);
}

TEST_F(GameConstantTest, TheDefaultsNeedNoConfiguring) {
    EXPECT_EQ(GameConstant::PAYTM_PAYMENT_URL, GameConstant::PAYMENT_BASE_URL + "/Paytm/pay_by_paytm/");
    EXPECT_EQ(GameConstant::BASE_URL, "http://127.0.0.1:3010/api");
}

}  // namespace
