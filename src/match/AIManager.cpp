/*
 * Connects the match scene to the rule code's computer opponent: seats, dice faces and token
 * components become the seat indices, face values and token ids the rules work on, and the chosen
 * id becomes a component again. Waking loads the action table from the preference store, learning
 * changes it in memory, and WriteActionParametrs stores it, so moves learnt after the last write
 * are lost. Board positions are taken afresh from the match driver for each question and not kept
 * here.
 */
#include "match/AIManager.h"

#include "core/PlayerPrefsData.h"
#include "match/EngineRandomSource.h"
#include "match/InGameManager.h"
#include "match/PlayerScript.h"
#include "match/TokenScript.h"
#include "platform/Engine.h"
#include "platform/Json.h"

#include <vector>

AIManager* AIManager::instance = nullptr;

namespace {

std::string ActionsText(const rules::ActionParameters& parameters) {
    platform::Json actions = platform::Json::array();
    for (std::int32_t count : parameters.ToStoredActions()) actions.push_back(count);
    return platform::WriteJson(platform::Json{{"actions", std::move(actions)}});
}

// The table stored under AI_Data, or why it cannot be read.
rules::ActionParametersLoad ReadStoredTable(const std::string& text) {
    rules::ActionParametersLoad load;
    // WrongCount stands for text that does not parse, has no "actions" array or holds a
    // non-integer. Only a full list of integers reaches FromStoredActions, which then gives its
    // own verdict.
    load.error = rules::ActionDataError::WrongCount;
    platform::JsonResult parsed = platform::ParseJson(text);
    const platform::Json* actions = parsed.ok() ? platform::FindMember(parsed.value, "actions") : nullptr;
    if (!actions || !actions->is_array()) return load;
    std::vector<std::int64_t> values;
    for (const platform::Json& element : *actions) {
        std::optional<std::int64_t> value = platform::JsonInteger(element);
        if (!value) return load;
        values.push_back(*value);
    }
    return rules::ActionParameters::FromStoredActions(values);
}

rules::TableState Table() {
    return InGameManager::instance ? InGameManager::instance->TableSnapshot() : rules::TableState::ForPlayers(0);
}

// The enumeration counts faces from 0 and the rules from 1, so the enumerator numbered 5 becomes
// the value 6.
int DiceValue(DiceNumber diceNumber) { return ToNumber(diceNumber) + 1; }

}  // namespace

void AIManager::Awake() {
    instance = this;
    opponent_ = rules::ComputerOpponent(GetActionParamters());
}

void AIManager::OnDestroy() {
    // A newer manager may have registered itself in its Awake already; its pointer must survive
    // the end of this one.
    if (instance == this) instance = nullptr;
}

rules::ActionParameters AIManager::GetActionParamters() {
    if (!PlayerPrefsData::IsOpen()) return rules::ActionParameters::Default();
    if (PlayerPrefsData::HasKey(PrefsKey::AI_Data)) {
        rules::ActionParametersLoad stored = ReadStoredTable(PlayerPrefsData::GetString(PrefsKey::AI_Data));
        if (stored.IsOk()) return stored.parameters;
        // The unreadable text is handed over before SaveData below overwrites the same key with
        // the defaults.
        PlayerPrefsData::KeepUnreadable(PrefsKey::AI_Data, std::string(rules::DescribeActionDataError(stored.error)));
    }
    rules::ActionParameters defaults = rules::ActionParameters::Default();
    PlayerPrefsData::SaveData(PrefsKey::AI_Data, ActionsText(defaults));
    return defaults;
}

rules::MovableTokensData AIManager::GetTokenStats(const PlayerScript& player, DiceNumber diceResult) const {
    return rules::ComputerOpponent::GetTokenStats(Table(), player.SeatIndex(), DiceValue(diceResult));
}

TokenScript* AIManager::GetBestTokenToMove(const rules::MovableTokensData& movableTokens, const PlayerScript& player,
                                           DiceNumber /*diceResult*/) {
    EngineRandomSource random(GetNode().GetEngine()->GetRandom());
    int tokenId = opponent_.GetBestTokenToMove(movableTokens, Table(), player.SeatIndex(), random);
    // The id doubles as an index into the seat's token list, so a negative or too large one ends
    // here as "no token".
    if (tokenId < 0 || tokenId >= static_cast<int>(player.GetAllTokens().size())) return nullptr;
    return player.GetAllTokens()[static_cast<std::size_t>(tokenId)];
}

void AIManager::LearnPlayerAction(const rules::MovableTokensData& movableTokens, const TokenScript& movedToken) {
    opponent_.LearnPlayerAction(movableTokens, movedToken.GetTokenId());
}

void AIManager::WriteActionParametrs() const {
    if (PlayerPrefsData::IsOpen())
        PlayerPrefsData::SaveData(PrefsKey::AI_Data, ActionsText(opponent_.GetActionParameters()));
}

int AIManager::GetTokenDistance(const TokenScript& fromToken, const TokenScript& toToken) {
    const PlayerScript* from = fromToken.GetParentScript();
    const PlayerScript* to = toToken.GetParentScript();
    if (!from || !to) return -1;
    return rules::ComputerOpponent::GetTokenDistance(Table(), {from->SeatIndex(), fromToken.GetTokenId()},
                                                     {to->SeatIndex(), toToken.GetTokenId()});
}
