/*
 * Carries an account onto a new number in steps spread over requests. Ask issues a code bound to
 * the account and stores the wanted number; Mover later recognises the account by its session and
 * that stored number; Refusal looks again at the number's holder, and Complete hands the number
 * over and forgets the move. The stored move is what links the steps.
 */
#include "server/http/MobileMoves.h"

#include "server/store/MobileMoveStore.h"

namespace server::http {

std::optional<store::Account> MobileMoves::Mover(store::Connection& connection, const net::HttpRequest& request,
                                                 const std::string& mobile) const {
    auto account = authenticator_.Identify(connection, request);
    if (!account || account->blocked || account->mobile == mobile) return std::nullopt;
    // The session alone is not enough: an account whose stored move names another number is not
    // the mover of this one.
    if (store::MobileMoveStore(connection).Find(account->id) != mobile) return std::nullopt;
    return account;
}

std::optional<std::string> MobileMoves::Ask(store::Connection& connection, const store::Account& account,
                                            const std::string& mobile) const {
    const auto code = services_.otps.IssueFor(connection, mobile, account.id);
    // Stored only once a code was issued, so a refused code does not touch the stored move.
    if (code) store::MobileMoveStore(connection).Set(account.id, mobile);
    return code;
}

void MobileMoves::Forget(store::Connection& connection, const store::Account& account) {
    store::MobileMoveStore(connection).Clear(account.id);
}

std::optional<std::string> MobileMoves::Refusal(store::Connection& connection, const store::Account& mover,
                                                const std::string& mobile) {
    const auto holder = store::AccountStore(connection).FindByMobile(mobile);
    if (holder && holder->id != mover.id && !GivesWay(*holder)) return std::string("Mobile already exist");
    return std::nullopt;
}

void MobileMoves::Complete(store::Connection& connection, const store::Account& mover, const std::string& mobile) {
    store::AccountStore accounts(connection);
    // As a sign-up replaces it: the registration loses the number with its credentials and pending tokens.
    if (const auto holder = accounts.FindByMobile(mobile); holder && holder->id != mover.id)
        accounts.RetireRegistration(holder->id);
    // Follows the retirement, so the number is taken from its holder before the mover gets it.
    accounts.ChangeMobile(mover.id, mobile);
    accounts.SetMobileVerified(mover.id, true);
    Forget(connection, mover);
}

}  // namespace server::http
