/*
 * Players spend wallet money on items and collect a one-time bonus per social platform through
 * these handlers. Purchase hands BuyItem to IdempotentOperation, which supplies the connection it
 * works on; SocialReward runs its own transaction on a pooled connection. Both establish the
 * caller before any money moves, and use the account found there for every balance change.
 */
#include "server/http/ShopApi.h"

#include "server/common/Money.h"
#include "server/http/Answers.h"
#include "server/http/IdempotentOperation.h"
#include "server/http/RequestBody.h"
#include "server/store/ActivityStore.h"
#include "server/store/CatalogueStore.h"
#include "server/store/Ledger.h"
#include "server/store/Transaction.h"

namespace server::http {

void ShopApi::Register(net::Router& router, const std::string& base) {
    router.Add("POST", base + "/purchaseDice", [this](const net::HttpRequest& r) { return Purchase(r); });
    // The paths come out as /updatefacebooklikes, /updatetwitterlikes and /updateyoutubeview. Each
    // handler captures its own copy of platform, because the loop variable is gone after its
    // round.
    for (const std::string platform : {"facebook", "twitter", "youtube"}) {
        const std::string path = platform == "youtube" ? "/updateyoutubeview" : "/update" + platform + "likes";
        router.Add("POST", base + path,
                   [this, platform](const net::HttpRequest& r) { return SocialReward(r, platform); });
    }
}

// Refusals come back as ordinary JSON answers, before a purchase is recorded. All reads and writes
// must use the connection passed in, since that is the one the surrounding operation works on.
nlohmann::json ShopApi::BuyItem(store::Connection& connection, const store::Account& account, const std::string& itemId,
                                const std::optional<std::string>& key) const {
    store::CatalogueStore catalogue(connection);
    const auto item = catalogue.FindItem(itemId);
    if (!item) return Answers::RefusalJson("Item not found");
    if (catalogue.Owns(account.id, itemId)) return Answers::RefusalJson("Item already purchased");
    store::Ledger ledger(connection);
    // Spend is both the balance check and the charge, so the purchase is recorded only after it
    // succeeds. A separate balance check before it could be out of date by the time of the charge.
    if (!ledger.Spend(account.id, item->pricePaise, "purchase", itemId, key)) {
        return Answers::RefusalJson("You don't have sufficient balance please add balance to continue");
    }
    catalogue.RecordPurchase(account.id, itemId, services_.clock.NowSeconds());
    // Read after the charge, so that the answer shows what is left in each wallet.
    const auto balances = ledger.Read(account.id).value_or(store::Balances{});
    const nlohmann::json result = {{"itemId", itemId},
                                   {"mainWallet", Money::FormatPaise(balances.mainPaise)},
                                   {"winWallet", Money::FormatPaise(balances.winPaise)},
                                   {"availableBalance", Money::FormatPaise(balances.AvailablePaise())}};
    return {{"status", true}, {"success", 1}, {"message", "Item purchased successfully"}, {"result", result}};
}

net::HttpResponse ShopApi::Purchase(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string userId = body.Text("userId", 20);
    const std::string itemId = body.Text("itemId", 64);
    if (auto error = body.Error()) return *error;
    auto connection = services_.pool.Acquire();
    auto caller = authenticator_.Authorise(*connection, request, userId);
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) return *refusal;
    const auto& account = std::get<store::Account>(caller);
    if (!account.mobileVerified) return Answers::Refused("User Not Verified");
    std::optional<std::string> key;
    if (const auto header = request.Header("idempotency-key")) key = std::string(*header);
    // The lambda borrows account, itemId and key from this frame, so it has to be called before
    // Run returns. It works on c, not on the connection used to authorise.
    const auto answer =
        IdempotentOperation::Run(services_.money, services_.clock, account.id, request, "purchase", std::nullopt,
                                 [&](store::Connection& c) { return BuyItem(c, account, itemId, key); });
    return Answers::Ok(answer);
}

net::HttpResponse ShopApi::SocialReward(const net::HttpRequest& request, const std::string& platform) {
    RequestBody body(request);
    const std::string userId = body.Text("userId", 20);
    // The value is dropped; reading it only makes a wrong type or an over-long number a 400
    // answer.
    body.OptionalText("userMobileNo", 20);
    if (auto error = body.Error()) return *error;
    auto connection = services_.pool.Acquire();
    // The claim and the credit share this transaction, so that a reward is not marked as claimed
    // without being paid. It is declared after the connection and therefore destroyed before it;
    // the early returns leave without Commit.
    store::Transaction transaction(*connection);
    auto caller = authenticator_.Authorise(*connection, request, userId);
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) return *refusal;
    const auto& account = std::get<store::Account>(caller);
    // The claim goes first because its result decides whether to pay: a repeated request ends here
    // and credits nothing.
    if (!store::ActivityStore(*connection)
             .ClaimSocialReward(account.id, platform, kSocialRewardPaise, services_.clock.NowSeconds())) {
        // Braces around a single string make a one-element array, so result is sent as ["already
        // credited"].
        return Answers::Ok(
            {{"status", true}, {"message", "Reward already credited"}, {"result", {"already credited"}}});
    }
    store::Ledger(*connection)
        .Credit(
            store::LedgerEntry{account.id, store::Wallet::Bonus, "reward", kSocialRewardPaise, platform, std::nullopt});
    transaction.Commit();
    return Answers::Ok({{"status", true}, {"message", "Reward credited"}, {"result", {"done"}}});
}

}  // namespace server::http
