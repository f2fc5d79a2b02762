/*
 * Hands out random bearer tokens and later finds the account or registration behind them. Create
 * and Find do the work for both kinds of token; the public methods only fix the kind and the
 * lifetime. The store sees a token's SHA-256 and never the token, so each lookup and revocation
 * hashes what the client sent.
 */
#include "server/auth/SessionTokens.h"

#include "server/auth/Secrets.h"
#include "server/store/SessionStore.h"

namespace server::auth {

std::string SessionTokens::Create(store::Connection& connection, std::int64_t accountId, store::SessionKind kind,
                                  std::int64_t lifetimeSeconds) const {
    // 32 bytes become 43 URL-safe characters. With that much randomness there is nothing to guess,
    // so a fast digest without salt is enough, and it can serve as the lookup key.
    const std::string token = Secrets::Base64Url(Secrets::RandomBytes(32));
    const std::int64_t now = clock_.NowSeconds();
    store::SessionStore(connection).Create(Secrets::Sha256Hex(token), accountId, now, now + lifetimeSeconds, kind);
    return token;
}

std::string SessionTokens::Issue(store::Connection& connection, std::int64_t accountId) const {
    return Create(connection, accountId, store::SessionKind::Session, kLifetimeSeconds);
}

std::string SessionTokens::IssuePending(store::Connection& connection, std::int64_t registrationId) const {
    // The registration's id goes where a session has its account id; only the kind tells them
    // apart, so a lookup must name the right one.
    return Create(connection, registrationId, store::SessionKind::Pending, kPendingLifetimeSeconds);
}

std::optional<std::int64_t> SessionTokens::Find(store::Connection& connection, const std::string& token,
                                                store::SessionKind kind) const {
    // Issued tokens have 43 characters, so a longer text cannot be one and is refused without
    // hashing or a query.
    if (token.size() > 128) return std::nullopt;
    return store::SessionStore(connection).LiveAccount(Secrets::Sha256Hex(token), clock_.NowSeconds(), kind);
}

std::optional<std::int64_t> SessionTokens::Resolve(store::Connection& connection, const std::string& token) const {
    return Find(connection, token, store::SessionKind::Session);
}

std::optional<std::int64_t> SessionTokens::ResolvePending(store::Connection& connection,
                                                          const std::string& token) const {
    return Find(connection, token, store::SessionKind::Pending);
}

void SessionTokens::Revoke(store::Connection& connection, const std::string& token) const {
    store::SessionStore(connection).Revoke(Secrets::Sha256Hex(token), clock_.NowSeconds());
}

void SessionTokens::RevokeAll(store::Connection& connection, std::int64_t accountId) const {
    // No token is passed to be spared, the caller's own included.
    store::SessionStore(connection).RevokeAllOf(accountId, clock_.NowSeconds());
}

}  // namespace server::auth
