#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "dice/DiceProof.h"
#include "dice/DiceVerdict.h"

namespace dice {

// What one player saw of his table before the reveal: the commitment of the reports, the faces with their
// roll numbers, and his own seat and client seed.
struct SeenDice {
    std::string commitment;
    std::map<std::uint64_t, int> faces;
    std::string userId;
    // Empty when the game did not send one (then it is not compared).
    std::string clientSeed;
};

// Checks a revealed proof: the seed against its commitment, then every roll against the stream the seed
// gives, naming the first that fails. Recomputes everything from the proof's own inputs.
class DiceProofCheck {
public:
    DiceProofCheck() = delete;

    static DiceVerdict Check(const DiceProof& proof);
    // The same, and what the player saw must be what the proof says: the commitment, his own client seed, and
    // every face he saw under its roll number. A refunded table's proof may end before the last roll its
    // reports announced (the stop came before the roll was written): those faces are checked against the
    // seed's stream and counted.
    static DiceVerdict CheckAgainstSeen(const DiceProof& proof, const SeenDice& seen);
};

}  // namespace dice
