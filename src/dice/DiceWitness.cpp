/*
 * Collects what one player is told during a match and judges the reveal against it. Begin must
 * come first for each match, reports then fill the record, and the reveal counts only after a
 * winner's report or OnMatchOver. The first verdict is kept, whether it comes from a report or
 * from the reveal.
 */
#include "dice/DiceWitness.h"

namespace dice {

void DiceWitness::Begin(std::string userId, std::string clientSeed) {
    seen_ = SeenDice{"", {}, std::move(userId), std::move(clientSeed)};
    isOver_ = false;
    verdict_.reset();
}

void DiceWitness::OnReport(const nlohmann::json& report) {
    if (!report.is_array()) return;
    for (const auto& entry : report) {
        if (!entry.is_object()) continue;
        const auto commitment = entry.find("diceCommitment");
        if (seen_.commitment.empty() && commitment != entry.end() && commitment->is_string())
            seen_.commitment = commitment->get<std::string>();
        // Stands before the roll checks, so a winner's entry without a face still ends the match.
        if (entry.value("isWin", false) == true) isOver_ = true;
        const auto roll = entry.find("diceRoll");
        const auto face = entry.find("nextturndice");
        if (roll == entry.end() || face == entry.end() || !roll->is_number_integer() || !face->is_number_integer())
            continue;
        if (roll->get<long long>() < 0 || face->get<int>() < 1) continue;
        // A face seen twice under one number (a resumed turn) must be the same both times.
        const auto [seen, isNew] = seen_.faces.emplace(roll->get<std::uint64_t>(), face->get<int>());
        // The first face stays in the record, and the contradiction is set as the verdict at once,
        // before a reveal arrives.
        if (!isNew && seen->second != face->get<int>() && !verdict_)
            verdict_ = DiceVerdict::Failed("roll " + std::to_string(seen->first) + " was announced twice, as " +
                                           std::to_string(seen->second) + " and " + std::to_string(face->get<int>()));
    }
}

const DiceVerdict& DiceWitness::OnReveal(const nlohmann::json& proof) {
    // A verdict already made is returned without reading the proof, so a reveal refused as too
    // early stays refused if it is sent again after the match.
    if (verdict_) return *verdict_;
    if (!isOver_) {
        verdict_ = DiceVerdict::Failed("the seed was revealed before the match was over");
        return *verdict_;
    }
    const auto reading = ReadDiceProof(proof);
    if (!reading.proof) {
        verdict_ = DiceVerdict::Failed(reading.error);
        return *verdict_;
    }
    verdict_ = DiceProofCheck::CheckAgainstSeen(*reading.proof, seen_);
    return *verdict_;
}

}  // namespace dice
