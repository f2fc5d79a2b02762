#pragma once

#include "core/GameEnums.h"
#include "platform/Component.h"
#include "rules/ActionParameters.h"
#include "rules/ComputerOpponent.h"
#include "rules/MovableTokensData.h"

class PlayerScript;
class TokenScript;

// The computer opponent of a practice match: it sorts a seat's tokens into situations for a roll, picks a
// situation with the share the user took it, and learns from every move of the user. The learnt table is
// read from the preference store when the match scene wakes and written back when the match is left.
class AIManager : public platform::Component {
public:
    static AIManager* instance;

    void Awake() override;
    void OnDestroy() override;

    // The stored table, or the defaults (stored at once) when nothing readable is stored.
    static rules::ActionParameters GetActionParamters();
    rules::MovableTokensData GetTokenStats(const PlayerScript& player, DiceNumber diceResult) const;
    // The token to move, or nullptr when none may move.
    TokenScript* GetBestTokenToMove(const rules::MovableTokensData& movableTokens, const PlayerScript& player,
                                    DiceNumber diceResult);
    void LearnPlayerAction(const rules::MovableTokensData& movableTokens, const TokenScript& movedToken);
    void WriteActionParametrs() const;
    // Squares from `fromToken` forward to `toToken` on the shared track, or -1 when either is off it.
    static int GetTokenDistance(const TokenScript& fromToken, const TokenScript& toToken);

    const rules::ActionParameters& actionParameters() const { return opponent_.GetActionParameters(); }

private:
    rules::ComputerOpponent opponent_;
};
