/*
 * Finds who else holds the mobile number, e-mail or social id of a claim, and decides whether they
 * keep it. A caller that goes on to write runs Find, Refusal and ReleaseExpired in that order
 * within one transaction, then stores the claim. The Holders are a snapshot, so they serve only
 * the transaction that read them.
 */
#include "server/http/AccountClaims.h"

namespace server::http {

bool AccountClaims::Holders::AnyBlocked() const {
    for (const auto* holder : {&email, &mobile, &social}) {
        if (*holder && (*holder)->blocked) return true;
    }
    return false;
}

AccountClaims::Holders AccountClaims::Find(store::Connection& connection, const Claim& claim) const {
    store::AccountStore accounts(connection);
    // The claimant's own record is no obstacle, so it counts as no holder.
    const auto other = [&](std::optional<store::Account> holder) {
        return holder && holder->id != claim.claimant ? holder : std::nullopt;
    };
    Holders holders;
    if (claim.email) holders.email = other(accounts.FindByEmail(*claim.email));
    if (claim.mobile) holders.mobile = other(accounts.FindByMobile(*claim.mobile));
    if (claim.socialId) holders.social = other(accounts.FindBySocialId(claim.loginType, *claim.socialId));
    return holders;
}

bool AccountClaims::IsReplaceable(const store::Account& holder) const {
    // With createdAt 1000 and a hold of 600 seconds, a registration is replaceable from 1600 on,
    // that second included. A confirmed or blocked holder never is.
    return !holder.confirmed && !holder.blocked && clock_.NowSeconds() >= holder.createdAt + holdSeconds_;
}

std::optional<std::string> AccountClaims::Refusal(const Holders& holders) const {
    const std::pair<const std::optional<store::Account>*, const char*> checks[] = {
        {&holders.email, "Email already exist"},
        {&holders.mobile, "Mobile already exist"},
        {&holders.social, "Socialid already exits"}};
    for (const auto& [holder, refusal] : checks) {
        if (*holder && !IsReplaceable(**holder)) return std::string(refusal);
    }
    return std::nullopt;
}

void AccountClaims::ReleaseExpired(store::Connection& connection, const Holders& holders) const {
    store::AccountStore accounts(connection);
    for (const auto* holder : {&holders.email, &holders.mobile, &holders.social}) {
        if (*holder && IsReplaceable(**holder)) accounts.RetireRegistration((*holder)->id);
    }
}

}  // namespace server::http
