#pragma once

#include <cstdint>
#include <string>

#include "server/auth/IdentityAssertions.h"
#include "server/auth/LoginThrottle.h"
#include "server/auth/OtpSender.h"
#include "server/auth/OtpService.h"
#include "server/auth/PasswordVerifier.h"
#include "server/auth/SessionTokens.h"
#include "server/auth/TemporaryPasswords.h"
#include "server/common/Clock.h"
#include "server/net/ServerLog.h"
#include "server/store/ConnectionPool.h"
#include "server/store/GroupCommitter.h"

namespace server::http {

// What the request handlers share, owned by the ServerApp and borrowed here for the server's lifetime.
struct Services {
    store::ConnectionPool& pool;
    store::GroupCommitter& money;  // the durable writer of money requests
    const Clock& clock;
    const auth::SessionTokens& sessions;
    const auth::OtpService& otps;
    auth::OtpSender& otpSender;
    const auth::IdentityAssertions& identities;
    const auth::TemporaryPasswords& temporaryPasswords;
    const auth::PasswordVerifier& passwords;  // on the hashing pool only
    auth::LoginThrottle& accountThrottle;     // wrong passwords per account
    auth::LoginThrottle& addressThrottle;     // wrong passwords per client address
    net::ServerLog& log;
    std::string signingKey;  // the server key, for the payment page's signed forms
    std::string kycFolder;   // where document photos are kept, beside the database
    // How long a registration that was never confirmed holds its number, e-mail and social id.
    std::int64_t registrationHoldSeconds = 10 * 60;
};

}  // namespace server::http
