#pragma once

#include <optional>
#include <string>
#include <variant>

#include "server/http/Services.h"
#include "server/net/HttpRequest.h"
#include "server/net/HttpResponse.h"
#include "server/store/AccountStore.h"
#include "server/store/Connection.h"

namespace server::http {

// Who sends a request: the account of its bearer token. The server acts on that account only; a userId in
// the body is a claim to check, never an instruction.
class Authenticator {
public:
    explicit Authenticator(const Services& services) : services_(services) {}

    // The caller's account, or the refusal: 401 without a live token, 403 for a blocked account or a
    // bodyUserId that names someone else (an empty bodyUserId means the caller).
    std::variant<store::Account, net::HttpResponse> Authorise(store::Connection& connection,
                                                              const net::HttpRequest& request,
                                                              const std::string& bodyUserId) const;
    // The same for the pending token of a registration whose number is not confirmed yet: the registration,
    // or 401 without such a token, 403 as above.
    std::variant<store::Account, net::HttpResponse> AuthoriseRegistration(store::Connection& connection,
                                                                          const net::HttpRequest& request,
                                                                          const std::string& bodyUserId) const;
    // The account of a live token, if the request carries one; for requests that guests may send too.
    std::optional<store::Account> Identify(store::Connection& connection, const net::HttpRequest& request) const;

private:
    static std::variant<store::Account, net::HttpResponse> Admit(std::optional<store::Account> account,
                                                                 const std::string& bodyUserId);

    const Services& services_;
};

}  // namespace server::http
