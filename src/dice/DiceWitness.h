#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "dice/DiceProofCheck.h"
#include "dice/DiceVerdict.h"

namespace dice {

// The player's side of a table's dice: keeps the commitment the first report carried and every face the
// reports announced, and checks the reveal against them once the match is over. A reveal that comes while
// the match still runs is refused: the faces still to come would be known in advance.
class DiceWitness {
public:
    // A new match: forgets the last one's commitment, faces and verdict.
    void Begin(std::string userId, std::string clientSeed);
    // A "playerObject" report: its commitment (the first one stays), the face on turn under its roll number,
    // and whether it names a winner.
    void OnReport(const nlohmann::json& report);
    // The match ended without a winner's report (the server stopped, and refunded it).
    void OnMatchOver() { isOver_ = true; }
    // A "diceReveal": the verdict, kept; the first verdict of a match stays.
    const DiceVerdict& OnReveal(const nlohmann::json& proof);

    const std::optional<DiceVerdict>& Verdict() const { return verdict_; }
    int FacesSeen() const { return static_cast<int>(seen_.faces.size()); }
    const std::string& Commitment() const { return seen_.commitment; }

private:
    SeenDice seen_;
    bool isOver_ = false;
    std::optional<DiceVerdict> verdict_;
};

}  // namespace dice
