#pragma once

#include <optional>
#include <string>

#include "server/http/Authenticator.h"
#include "server/http/Services.h"
#include "server/net/HttpRequest.h"
#include "server/store/AccountStore.h"
#include "server/store/Connection.h"

namespace server::http {

// A confirmed account moving onto a number that a registration holds unconfirmed. Such a registration never
// keeps a number from its owner, and only the code sent to the number shows who that is: the account asks,
// a code bound to it goes to the number, and when that code comes back with the account's session the
// registration is retired and the account has the number, verified. Until then the registration keeps the
// number and may still confirm it itself: each code confirms only the one it was sent for.
class MobileMoves {
public:
    explicit MobileMoves(const Services& services) : services_(services), authenticator_(services) {}

    // Whether the holder of a number gives it up to an account that confirms it by OTP.
    static bool GivesWay(const store::Account& holder) { return !holder.confirmed && !holder.blocked; }

    // The account of the request's session, when it asked to move onto this number.
    std::optional<store::Account> Mover(store::Connection& connection, const net::HttpRequest& request,
                                        const std::string& mobile) const;
    // Records the move and binds a new code for the number to the account: the code to deliver, or nothing
    // when the number may not be sent one now.
    [[nodiscard]] std::optional<std::string> Ask(store::Connection& connection, const store::Account& account,
                                                 const std::string& mobile) const;
    // The account moved elsewhere: its earlier move is forgotten.
    static void Forget(store::Connection& connection, const store::Account& account);
    // The refusal when the number's holder does not give way (any more).
    static std::optional<std::string> Refusal(store::Connection& connection, const store::Account& mover,
                                              const std::string& mobile);
    // The mover's code came back, in a transaction where Refusal said none: the registration holding the
    // number is retired and the mover has it, verified.
    static void Complete(store::Connection& connection, const store::Account& mover, const std::string& mobile);

private:
    const Services& services_;
    Authenticator authenticator_;
};

}  // namespace server::http
