// A database from before registrations were told apart from accounts: after the upgrade every account with
// a verified number or any trace of use is an account, and only a sign-up that was never used is a
// registration (whose old token then opens nothing).
#include <gtest/gtest.h>

#include "server/auth/Secrets.h"
#include "server/auth/SessionTokens.h"
#include "server/store/Connection.h"
#include "server/store/Schema.h"
#include "tests/server/TemporaryFolder.h"

namespace server::testing {
namespace {

constexpr std::int64_t kSignedUpAt = 1'700'000'000;

struct LegacyAccount {
    const char* name;
    int mobileVerified;
    const char* traceOfUse;  // SQL run with ?1 = the account's id, or nullptr
    bool confirmed;
};

void PrintTo(const LegacyAccount& account, std::ostream* out) { *out << account.name; }

const LegacyAccount kLegacy[] = {
    {"Verified", 1, nullptr, true},
    {"NeverConfirmed", 0, nullptr, false},
    {"WithMoney", 0,
     "INSERT INTO ledger (account_id, wallet, kind, amount_paise, reference, created_at) "
     "VALUES (?1, 'bonus', 'reward', 100, 'facebook', 0)",
     true},
    {"WithProgress", 0, "UPDATE accounts SET player_progress = '{}' WHERE id = ?1", true},
    {"LoggedInAfterTheSignUp", 0,
     "INSERT INTO sessions (token_hash, account_id, created_at, expires_at) VALUES ('later', ?1, 1700000100, "
     "1800000000)",
     true},
    {"WithAReport", 0, "INSERT INTO support_reports (account_id, message, created_at) VALUES (?1, 'hello', 1700000100)",
     true},
};

class RegistrationUpgradeTest : public ::testing::TestWithParam<LegacyAccount> {};

TEST_P(RegistrationUpgradeTest, KeepsEveryUsedAccountAnAccount) {
    TemporaryFolder folder;
    std::string error;
    auto connection = store::Connection::Open(folder.Path() + "/quilla.db", store::Durability::Normal, error);
    ASSERT_TRUE(connection) << error;
    const auto& migrations = store::Schema::Migrations();
    for (std::size_t version = 0; version < 5; ++version) connection->Execute(migrations[version]);
    connection->Execute("PRAGMA user_version = 5");

    const LegacyAccount& legacy = GetParam();
    auto insert = connection->Prepare(
        "INSERT INTO accounts (user_name, mobile, login_type, referral_code, mobile_verified, created_at) "
        "VALUES ('Old', '9000000991', 'custom', 'OLDCODE1', ?, ?)");
    insert.Bind(1, static_cast<std::int64_t>(legacy.mobileVerified)).Bind(2, kSignedUpAt).Run();
    const std::int64_t id = connection->LastInsertId();
    // The token every sign-up was given, in the same second.
    const std::string signUpToken = "sign-up-token";
    auto session = connection->Prepare(
        "INSERT INTO sessions (token_hash, account_id, created_at, expires_at) VALUES (?, ?, ?, 1800000000)");
    session.Bind(1, std::string_view(auth::Secrets::Sha256Hex(signUpToken))).Bind(2, id).Bind(3, kSignedUpAt).Run();
    if (legacy.traceOfUse) connection->Prepare(legacy.traceOfUse).Bind(1, id).Run();

    ASSERT_EQ(store::Schema::Migrate(*connection), "");
    auto confirmed = connection->Prepare("SELECT confirmed_at IS NOT NULL FROM accounts WHERE id = ?");
    confirmed.Bind(1, id);
    ASSERT_TRUE(confirmed.Step());
    EXPECT_EQ(confirmed.Int(0) != 0, legacy.confirmed);

    ManualClock clock(kSignedUpAt + 60);
    const auto resolved = auth::SessionTokens(clock).Resolve(*connection, signUpToken);
    EXPECT_EQ(resolved.has_value(), legacy.confirmed);
}

INSTANTIATE_TEST_SUITE_P(Legacy, RegistrationUpgradeTest, ::testing::ValuesIn(kLegacy),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace server::testing
