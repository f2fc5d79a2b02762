/*
 * Decides whether a revealed proof holds. The inputs are checked first, then a stream is rebuilt
 * from them and each listed face is compared with the one it gives. The check against a player's
 * own record runs this same check and then compares his client seed and the faces he saw. The
 * first failure ends the work and becomes the verdict.
 */
#include "dice/DiceProofCheck.h"

#include <algorithm>

#include "dice/ClientSeed.h"
#include "dice/DiceSeed.h"
#include "dice/DiceStream.h"

namespace dice {

namespace {

std::string RollText(std::uint64_t roll) { return "roll " + std::to_string(roll); }

DiceVerdict CheckInputs(const DiceProof& proof) {
    const auto seed = DiceSeed::FromHex(proof.seed);
    if (!seed) return DiceVerdict::Failed("the seed is not 64 hex digits");
    // Commitment() gives lower-case hex and the texts are compared as they are, so a commitment in
    // upper case fails.
    if (seed->Commitment() != proof.commitment) return DiceVerdict::Failed("the seed does not match the commitment");
    if (proof.clientSeeds.size() != proof.seats.size())
        return DiceVerdict::Failed("the client seeds are not one per seat");
    if (!std::all_of(proof.clientSeeds.begin(), proof.clientSeeds.end(), ClientSeed::IsValid))
        return DiceVerdict::Failed("a client seed is not valid");
    // Zero rolls here only means that the inputs passed; Check makes the verdict with the real
    // count.
    return DiceVerdict::Verified(0);
}

}  // namespace

DiceVerdict DiceProofCheck::Check(const DiceProof& proof) {
    if (const auto inputs = CheckInputs(proof); !inputs.isVerified) return inputs;
    // The seed can be dereferenced without a test because CheckInputs has already parsed the same
    // text.
    const DiceStream stream(*DiceSeed::FromHex(proof.seed), proof.tableId, proof.clientSeeds);
    for (std::size_t i = 0; i < proof.rolls.size(); ++i) {
        const DiceRoll& roll = proof.rolls[i];
        // Each roll must stand at its own number: for rolls 0, 1, 3 the third entry fails as "roll
        // 2 is missing". This also lets CheckAgainstSeen use a roll number as an index into the
        // list.
        if (roll.roll != i) return DiceVerdict::Failed(RollText(i) + " is missing from the proof");
        if (roll.seat < 0 || static_cast<std::size_t>(roll.seat) >= proof.seats.size())
            return DiceVerdict::Failed("the seat of " + RollText(i) + " is not one of the table's");
        const int face = stream.Face(roll.roll);
        if (roll.face != face) {
            return DiceVerdict::Failed(RollText(i) + " was " + std::to_string(roll.face) + ", the seed gives " +
                                       std::to_string(face));
        }
    }
    return DiceVerdict::Verified(static_cast<int>(proof.rolls.size()));
}

DiceVerdict DiceProofCheck::CheckAgainstSeen(const DiceProof& proof, const SeenDice& seen) {
    if (proof.commitment != seen.commitment)
        return DiceVerdict::Failed("the commitment is not the one announced before the first roll");
    const auto verdict = Check(proof);
    if (!verdict.isVerified) return verdict;
    const auto ownSeat = std::find(proof.seats.begin(), proof.seats.end(), seen.userId);
    // Check has already required one client seed per seat, so the seat's position is a valid index
    // here. A player who sent a client seed must also be found among the seats.
    if (!seen.clientSeed.empty() &&
        (ownSeat == proof.seats.end() ||
         proof.clientSeeds[static_cast<std::size_t>(ownSeat - proof.seats.begin())] != seen.clientSeed))
        return DiceVerdict::Failed("your client seed is not in the proof");
    // A table stopped by a crash may have announced its last roll before the roll reached the disk: that face
    // is checked against the seed's stream itself, and counted.
    const bool isRefunded = proof.status == "refunded";
    const DiceStream stream(*DiceSeed::FromHex(proof.seed), proof.tableId, proof.clientSeeds);
    int checked = verdict.rollsChecked;
    for (const auto& [roll, face] : seen.faces) {
        // The list holds rolls 0 to size - 1 without gaps, so comparing with the size tells
        // whether a roll is in it.
        const bool isListed = roll < proof.rolls.size();
        if (!isListed && !isRefunded) return DiceVerdict::Failed(RollText(roll) + " is missing from the proof");
        const int proved = isListed ? proof.rolls[roll].face : stream.Face(roll);
        if (proved != face) {
            return DiceVerdict::Failed(RollText(roll) + " showed " + std::to_string(face) + ", the seed gives " +
                                       std::to_string(proved));
        }
        // Listed rolls are already in the count from Check. With rolls 0 to 9 listed and roll 10
        // also seen at a refunded table, the result is 11.
        if (!isListed) ++checked;
    }
    return DiceVerdict::Verified(checked);
}

}  // namespace dice
