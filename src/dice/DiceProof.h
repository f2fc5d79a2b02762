#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace dice {

// One roll as the server drew it: its number in the table's stream, the seat on turn, the turn, the face.
struct DiceRoll {
    std::uint64_t roll = 0;
    int seat = 0;
    int turn = 0;
    int face = 0;

    bool operator==(const DiceRoll&) const = default;
};

// What a finished table reveals: everything its faces came from, and every face it announced
// (docs/dice.md gives the JSON).
struct DiceProof {
    static constexpr int kVersion = 1;

    std::string tableId;
    std::string status;
    std::string commitment;
    std::string seed;
    std::vector<std::string> seats;
    std::vector<std::string> clientSeeds;
    std::vector<DiceRoll> rolls;

    nlohmann::ordered_json ToJson() const;
};

struct DiceProofReading {
    std::optional<DiceProof> proof;
    // Why the JSON is not a proof, when it is not.
    std::string error;
};

// Reads the JSON of a proof; the members' types and shapes are checked here, their truth by DiceProofCheck.
[[nodiscard]] DiceProofReading ReadDiceProof(const nlohmann::json& json);
[[nodiscard]] DiceProofReading ReadDiceProof(const std::string& text);

}  // namespace dice
