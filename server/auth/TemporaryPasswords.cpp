/*
 * Makes short-lived random passwords and checks them by a keyed digest; Issue stores nothing, so
 * its caller must save the digest and expiry on the account for Matches to find.
 */
#include "server/auth/TemporaryPasswords.h"

#include "server/auth/Secrets.h"

namespace server::auth {

std::string TemporaryPasswords::Digest(std::int64_t accountId, const std::string& password) const {
    // The account id ties the digest to one account, and the prefix keeps it apart from other uses
    // of the key.
    return Secrets::Hex(Secrets::HmacSha256(key_, "temporary-password:" + std::to_string(accountId) + ":" + password));
}

TemporaryPasswords::Issued TemporaryPasswords::Issue(std::int64_t accountId) const {
    Issued issued;
    issued.password = Secrets::RandomCode(10);
    issued.digest = Digest(accountId, issued.password);
    issued.expiresAt = clock_.NowSeconds() + kLifetimeSeconds;
    return issued;
}

bool TemporaryPasswords::Matches(const store::Account& account, const std::string& password) const {
    // The expiry second itself is already too late.
    if (!account.temporaryPasswordDigest || account.temporaryPasswordExpiresAt <= clock_.NowSeconds()) return false;
    return Secrets::EqualInConstantTime(*account.temporaryPasswordDigest, Digest(account.id, password));
}

}  // namespace server::auth
