/*
 * Turns the bearer token of a request into an account, or into the refusal to send back. The
 * session service resolves the token to an account id, and the account is then read over the same
 * connection. Normal and pending tokens are resolved by different calls, but both ways end in
 * Admit, which holds the rules for refusing.
 */
#include "server/http/Authenticator.h"

#include "server/http/Answers.h"

namespace server::http {

// Says nothing of a blocked account, which comes back like any other; Admit is where the flag is
// checked.
std::optional<store::Account> Authenticator::Identify(store::Connection& connection,
                                                      const net::HttpRequest& request) const {
    const auto token = request.BearerToken();
    if (!token) return std::nullopt;
    const auto accountId = services_.sessions.Resolve(connection, *token);
    if (!accountId) return std::nullopt;
    return store::AccountStore(connection).FindById(*accountId);
}

std::variant<store::Account, net::HttpResponse> Authenticator::Authorise(store::Connection& connection,
                                                                         const net::HttpRequest& request,
                                                                         const std::string& bodyUserId) const {
    return Admit(Identify(connection, request), bodyUserId);
}

std::variant<store::Account, net::HttpResponse> Authenticator::AuthoriseRegistration(
    store::Connection& connection, const net::HttpRequest& request, const std::string& bodyUserId) const {
    const auto token = request.BearerToken();
    const auto registrationId = token ? services_.sessions.ResolvePending(connection, *token) : std::nullopt;
    if (!registrationId) return Answers::Unauthorized();
    return Admit(store::AccountStore(connection).FindById(*registrationId), bodyUserId);
}

// The missing account must be ruled out first, since the later checks dereference it. The claim is
// compared as text: for account 42 the body may say "42" or nothing, while "042" is refused.
std::variant<store::Account, net::HttpResponse> Authenticator::Admit(std::optional<store::Account> account,
                                                                     const std::string& bodyUserId) {
    if (!account) return Answers::Unauthorized();
    if (account->blocked) return Answers::Forbidden("User is blocked by admin");
    if (!bodyUserId.empty() && bodyUserId != std::to_string(account->id)) return Answers::Forbidden("Unauthorized");
    return *std::move(account);
}

}  // namespace server::http
