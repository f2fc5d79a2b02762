/*
 * Writes a dice proof as JSON and reads one back. Reading goes from text to JSON to record,
 * testing the shape of every member before its value is taken, and stops at the first misfit with
 * a message that names it. Only form is judged here: a proof that reads well may still hold wrong
 * faces.
 */
#include "dice/DiceProof.h"

namespace dice {

namespace {

using Json = nlohmann::json;

bool IsTextArray(const Json& json) {
    if (!json.is_array()) return false;
    for (const auto& item : json) {
        if (!item.is_string()) return false;
    }
    return true;
}

// A parsed non-negative integer is stored as unsigned, while one built in code from an int is
// stored as signed, so both forms are accepted. A fraction such as 3.0 is refused.
bool IsCount(const Json& json) { return json.is_number_unsigned() || (json.is_number_integer() && json >= 0); }

std::optional<DiceRoll> ReadRoll(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    for (const char* key : {"roll", "seat", "turn", "face"}) {
        if (!json.contains(key) || !IsCount(json.at(key))) return std::nullopt;
    }
    // The limit is the largest 32-bit int. Without it the narrowing below could turn 4294967297
    // into 1 and pass a false number on. The roll number stays 64 bits wide and needs no limit.
    const auto small = [](const Json& value) { return value.get<std::uint64_t>() <= 0x7fffffff; };
    if (!small(json.at("seat")) || !small(json.at("turn")) || !small(json.at("face"))) return std::nullopt;
    return DiceRoll{json.at("roll").get<std::uint64_t>(), json.at("seat").get<int>(), json.at("turn").get<int>(),
                    json.at("face").get<int>()};
}

}  // namespace

nlohmann::ordered_json DiceProof::ToJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& roll : rolls) {
        list.push_back({{"roll", roll.roll}, {"seat", roll.seat}, {"turn", roll.turn}, {"face", roll.face}});
    }
    return {{"version", kVersion}, {"tableId", tableId}, {"status", status},           {"commitment", commitment},
            {"seed", seed},        {"seats", seats},     {"clientSeeds", clientSeeds}, {"rolls", std::move(list)}};
}

DiceProofReading ReadDiceProof(const Json& json) {
    if (!json.is_object()) return {std::nullopt, "the proof is not a JSON object"};
    if (!json.contains("version") || json.at("version") != DiceProof::kVersion)
        return {std::nullopt, "the proof is not of version 1"};
    for (const char* key : {"tableId", "status", "commitment", "seed"}) {
        if (!json.contains(key) || !json.at(key).is_string())
            return {std::nullopt, std::string("the proof's \"") + key + "\" is not a text"};
    }
    for (const char* key : {"seats", "clientSeeds"}) {
        if (!json.contains(key) || !IsTextArray(json.at(key)))
            return {std::nullopt, std::string("the proof's \"") + key + "\" is not a list of texts"};
    }
    if (!json.contains("rolls") || !json.at("rolls").is_array())
        return {std::nullopt, "the proof's \"rolls\" is not a list"};
    // The conversions from here on would throw on a member of the wrong type; the checks above are
    // what keep them from doing so.
    DiceProof proof;
    proof.tableId = json.at("tableId");
    proof.status = json.at("status");
    proof.commitment = json.at("commitment");
    proof.seed = json.at("seed");
    proof.seats = json.at("seats").get<std::vector<std::string>>();
    proof.clientSeeds = json.at("clientSeeds").get<std::vector<std::string>>();
    for (const auto& item : json.at("rolls")) {
        const auto roll = ReadRoll(item);
        // The rolls read so far give the position of the bad one: if the third item fails, two are
        // stored and the message says "roll 2".
        if (!roll)
            return {std::nullopt, "roll " + std::to_string(proof.rolls.size()) + " is not {roll, seat, turn, face}"};
        proof.rolls.push_back(*roll);
    }
    return {std::move(proof), ""};
}

DiceProofReading ReadDiceProof(const std::string& text) {
    // The false turns exceptions off, so malformed text comes back as a discarded value instead of
    // a throw.
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) return {std::nullopt, "the proof is not JSON"};
    return ReadDiceProof(json);
}

}  // namespace dice
