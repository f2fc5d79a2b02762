/*
 * Hands a finished table's dice proof to a player of that table. Get goes from the cheap checks to
 * the costly ones: the body, the caller's session, the caller's seat at the table, then the proof
 * itself. Being no player is a 403, while a table without a proof yet is an ordinary refusal with
 * its reason.
 */
#include "server/http/DiceProofApi.h"

#include "server/game/TableDiceStore.h"
#include "server/game/TableLedger.h"
#include "server/http/Answers.h"
#include "server/http/InputRules.h"
#include "server/http/RequestBody.h"

namespace server::http {

void DiceProofApi::Register(net::Router& router, const std::string& base) {
    router.Add("POST", base + "/getDiceProof", [this](const net::HttpRequest& r) { return Get(r); });
}

net::HttpResponse DiceProofApi::Get(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string tableId = body.Text("tableId", 32);
    if (auto error = body.Error()) return *error;
    auto connection = services_.pool.Acquire();
    // The request names no user, so the empty claim leaves the token alone to say who asks.
    auto caller = authenticator_.Authorise(*connection, request, "");
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) return *refusal;
    // A table the caller did not play is refused like one that does not exist, so that nobody learns which
    // tables there are.
    game::TableDiceStore dice(*connection);
    // The digit check stands first, so a malformed id never reaches the dice store.
    if (!InputRules::IsDigits(tableId, 1, 32) || !dice.IsPlayer(tableId, std::get<store::Account>(caller).id))
        return Answers::Forbidden("Unauthorized");
    const auto proof = dice.FinishedProof(tableId);
    // Only the ledger can tell a running match from one without dice; a table with no ledger
    // record counts as the latter.
    if (!proof) {
        const auto record = game::TableLedger(*connection).Find(tableId);
        const bool isRunning = record && record->status == game::TableRecordStatus::Running;
        return Answers::Refused(isRunning ? "The match has not ended" : "This match kept no dice");
    }
    return Answers::Ok({{"status", true}, {"success", 1}, {"message", "Success"}, {"result", proof->ToJson()}});
}

}  // namespace server::http
