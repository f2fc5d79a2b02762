// Checking a revealed proof: a true one holds, and each kind of lie is refused with the first thing that
// fails named; the proof's JSON is read strictly; the player's witness refuses a reveal before the end.
#include <gtest/gtest.h>

#include <functional>

#include "IndependentDice.h"
#include "dice/DiceProof.h"
#include "dice/DiceProofCheck.h"
#include "dice/DiceSeed.h"
#include "dice/DiceWitness.h"

namespace dice {
namespace {

// A true proof of 40 rolls at a two-seat table, its faces from the independent checker.
DiceProof TrueProof() {
    // The seed is drawn anew on each call, so no test may count on a particular face, only on how
    // faces relate to this proof.
    const DiceSeed seed = DiceSeed::Draw();
    // The fields go by position: table, status, commitment, seed, seats, client seeds, rolls. Seat
    // 0 is user "12" with client seed "c0ffee"; seat 1 is "-1" and sent none, which is held as an
    // empty text so that seats and client seeds stay equal in number.
    DiceProof proof{"1234567890", "finished", seed.Commitment(), seed.Hex(), {"12", "-1"}, {"c0ffee", ""}, {}};
    // The checker takes its inputs from the proof, so it has to come after the fields above are
    // filled.
    const testing::IndependentDice checker{testing::IndependentDice::SeedFromHex(proof.seed), proof.tableId,
                                           proof.clientSeeds};
    for (int roll = 0; roll < 40; ++roll) {
        // Seats alternate, so even rolls belong to seat 0 and odd ones to seat 1; roll 17, for
        // example, is seat 1's. The roll's number equals its index in the list, which the tests
        // below use to pick rolls.
        proof.rolls.push_back(DiceRoll{static_cast<std::uint64_t>(roll), roll % 2, roll, checker.Face(roll)});
    }
    return proof;
}

// A different face that is still a possible one: 3 becomes 4 and 6 wraps to 1. A lie made with it
// can only be caught by comparing faces, not by a range check.
int OtherFace(int face) { return face % 6 + 1; }

TEST(DiceProofCheck, ATrueProofHoldsWithEveryRollCounted) {
    const auto verdict = DiceProofCheck::Check(TrueProof());
    EXPECT_TRUE(verdict.isVerified) << verdict.failure;
    EXPECT_EQ(verdict.rollsChecked, 40);
    EXPECT_EQ(verdict.Text(), "Dice verified: 40 rolls");
}

// Several of these lies break more than one rule, so the expected text also fixes the order of the
// checks: a malformed seed is named before a commitment mismatch, and a bad list of client seeds
// before the faces it would alter.
TEST(DiceProofCheck, EachKindOfLieIsRefusedNamingWhatFailedFirst) {
    struct Case {
        const char* name;
        std::function<void(DiceProof&)> change;
        // Only the start of the message, since the faces that follow it change with the random
        // seed.
        std::string failure;
    };
    // A changed client seed, seat order or table id alters the whole stream, but a wrong stream
    // still agrees on a roll one time in six, so those cases stop at "roll " without a number.
    // That all 40 agree by chance is about 1 in 10^31. With entry 9 erased, index 9 holds roll 10,
    // and the gap is named by the number expected there. The seed with an 'x' keeps its 64
    // characters, so it fails on the digit and not on the length.
    const std::vector<Case> cases = {
        {"one face changed", [](DiceProof& p) { p.rolls[17].face = OtherFace(p.rolls[17].face); },
         "Dice not verified: roll 17 was "},
        {"two faces changed",
         [](DiceProof& p) {
             // Roll 30 is changed before roll 3, yet roll 3 must be named: the order of the proof
             // decides.
             p.rolls[30].face = OtherFace(p.rolls[30].face);
             p.rolls[3].face = OtherFace(p.rolls[3].face);
         },
         "Dice not verified: roll 3 was "},
        {"another seed", [](DiceProof& p) { p.seed = DiceSeed::Draw().Hex(); },
         "Dice not verified: the seed does not match the commitment"},
        {"another commitment", [](DiceProof& p) { p.commitment = DiceSeed::Draw().Commitment(); },
         "Dice not verified: the seed does not match the commitment"},
        {"seed not hex", [](DiceProof& p) { p.seed[5] = 'x'; }, "Dice not verified: the seed is not 64 hex digits"},
        {"client seed changed", [](DiceProof& p) { p.clientSeeds[0] = "c0ffef"; }, "Dice not verified: roll "},
        {"client seeds reordered", [](DiceProof& p) { std::swap(p.clientSeeds[0], p.clientSeeds[1]); },
         "Dice not verified: roll "},
        {"table id changed", [](DiceProof& p) { p.tableId = "1234567891"; }, "Dice not verified: roll "},
        {"a roll left out", [](DiceProof& p) { p.rolls.erase(p.rolls.begin() + 9); },
         "Dice not verified: roll 9 is missing from the proof"},
        {"a seat of no one", [](DiceProof& p) { p.rolls[4].seat = 2; },
         "Dice not verified: the seat of roll 4 is not one of the table's"},
        {"a client seed short", [](DiceProof& p) { p.clientSeeds.pop_back(); },
         "Dice not verified: the client seeds are not one per seat"},
        {"an invalid client seed", [](DiceProof& p) { p.clientSeeds[1] = "two words"; },
         "Dice not verified: a client seed is not valid"},
    };
    for (const auto& test : cases) {
        // A fresh proof for each case, so that one change is not carried into the next.
        DiceProof proof = TrueProof();
        test.change(proof);
        const auto verdict = DiceProofCheck::Check(proof);
        EXPECT_FALSE(verdict.isVerified) << test.name;
        EXPECT_TRUE(verdict.failure.starts_with(test.failure)) << test.name << ": " << verdict.failure;
        // A refusal's text is the failure itself; the count of rolls appears only in the text of a
        // verified proof.
        EXPECT_EQ(verdict.Text(), verdict.failure) << test.name;
    }
}

TEST(DiceProofCheck, WhatThePlayerSawMustBeWhatTheProofSays) {
    const DiceProof proof = TrueProof();
    // The player saw rolls 0 and 2 but not 1. Faces are keyed by roll number, so a gap in what was
    // seen is no failure.
    const SeenDice truth{proof.commitment, {{0, proof.rolls[0].face}, {2, proof.rolls[2].face}}, "12", "c0ffee"};
    EXPECT_TRUE(DiceProofCheck::CheckAgainstSeen(proof, truth).isVerified);
    struct Case {
        const char* name;
        std::function<void(SeenDice&)> change;
        std::string failure;
    };
    // The proof is true in each case and only the player's record is changed. It ends at roll 39,
    // so a seen roll 40 is the first number it lacks. The client seed is looked up by user id, so
    // user "99", who has no seat, gets the same answer as a wrong seed.
    const std::vector<Case> cases = {
        {"announced another commitment", [](SeenDice& s) { s.commitment = DiceSeed::Draw().Commitment(); },
         "Dice not verified: the commitment is not the one announced before the first roll"},
        {"saw another face", [&](SeenDice& s) { s.faces[2] = OtherFace(proof.rolls[2].face); },
         "Dice not verified: roll 2 showed "},
        {"saw a roll the proof lacks", [](SeenDice& s) { s.faces[40] = 3; },
         "Dice not verified: roll 40 is missing from the proof"},
        {"sent another client seed", [](SeenDice& s) { s.clientSeed = "deadbeef"; },
         "Dice not verified: your client seed is not in the proof"},
        {"sits at no seat of the proof", [](SeenDice& s) { s.userId = "99"; },
         "Dice not verified: your client seed is not in the proof"},
    };
    for (const auto& test : cases) {
        SeenDice seen = truth;
        test.change(seen);
        const auto verdict = DiceProofCheck::CheckAgainstSeen(proof, seen);
        EXPECT_FALSE(verdict.isVerified) << test.name;
        EXPECT_TRUE(verdict.failure.starts_with(test.failure)) << test.name << ": " << verdict.failure;
    }
    SeenDice withoutSeed = truth;
    // The same unknown user "99" failed above with a client seed; with none, the comparison is
    // skipped and the seat no longer matters.
    withoutSeed.clientSeed.clear();
    withoutSeed.userId = "99";
    EXPECT_TRUE(DiceProofCheck::CheckAgainstSeen(proof, withoutSeed).isVerified)
        << "a game that sent no client seed has none to compare";
}

// A server killed mid-match may announce a roll that never reached its disk: the refunded table's proof ends
// before it, and the player's face of it is checked against the seed's stream itself. A finished table
// keeps every roll, so there the same gap is a lie.
TEST(DiceProofCheck, TheLastRollsOfARefundedTableAreCheckedAgainstTheSeedItself) {
    DiceProof proof = TrueProof();
    // Taken before the last roll is removed, so the player still holds the true face of roll 39.
    const SeenDice seen{proof.commitment, {{38, proof.rolls[38].face}, {39, proof.rolls[39].face}}, "12", "c0ffee"};
    // The proof now has 39 rolls, 0 to 38. The refunded case still reports 40, because roll 39 is
    // checked against the seed and counted as well.
    proof.rolls.pop_back();
    struct Case {
        const char* status;
        int lastFaceSeen;
        std::string text;
    };
    // The first two cases differ only in the face seen, the first and last only in the status, so
    // each pair shows what that one value decides.
    const std::vector<Case> cases = {
        {"refunded", seen.faces.at(39), "Dice verified: 40 rolls"},
        {"refunded", OtherFace(seen.faces.at(39)),
         "Dice not verified: roll 39 showed " + std::to_string(OtherFace(seen.faces.at(39))) + ", the seed gives " +
             std::to_string(seen.faces.at(39))},
        {"finished", seen.faces.at(39), "Dice not verified: roll 39 is missing from the proof"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.status) + " " + std::to_string(test.lastFaceSeen));
        proof.status = test.status;
        SeenDice witness = seen;
        // Roll 38 is left true and is still in the proof, so the outcome hangs on roll 39 alone.
        witness.faces[39] = test.lastFaceSeen;
        EXPECT_EQ(DiceProofCheck::CheckAgainstSeen(proof, witness).Text(), test.text);
    }
}

TEST(DiceProofReading, TheJsonReadsBackAndWhatIsNotAProofIsRefused) {
    const DiceProof proof = TrueProof();
    // Here the reader gets text, while the refused cases below hand it a parsed value; both ways
    // in are covered.
    const auto reading = ReadDiceProof(proof.ToJson().dump());
    ASSERT_TRUE(reading.proof) << reading.error;
    EXPECT_EQ(reading.proof->rolls, proof.rolls);
    EXPECT_EQ(reading.proof->clientSeeds, proof.clientSeeds);
    EXPECT_EQ(reading.proof->seats, proof.seats);
    EXPECT_EQ(reading.proof->seed, proof.seed);

    // Going through text gives the values the types a parser would give them, such as unsigned for
    // numbers that are not negative.
    const nlohmann::json good = nlohmann::json::parse(proof.ToJson().dump());
    // Each change breaks one thing in an otherwise good proof. A turn of 1ULL << 40 is
    // 1099511627776, a proper integer in JSON but too large for 32 bits, so it has to be refused
    // and not cut down.
    const std::vector<std::pair<std::string, std::function<void(nlohmann::json&)>>> cases = {
        {"version 2", [](nlohmann::json& j) { j["version"] = 2; }},
        {"no seed", [](nlohmann::json& j) { j.erase("seed"); }},
        {"seed a number", [](nlohmann::json& j) { j["seed"] = 5; }},
        {"client seeds a text", [](nlohmann::json& j) { j["clientSeeds"] = "a"; }},
        {"seats of numbers",
         [](nlohmann::json& j) {
             // The JSON library makes this an array of two numbers: the container is right and
             // only its elements have the wrong type.
             j["seats"] = {1, 2};
         }},
        {"rolls an object", [](nlohmann::json& j) { j["rolls"] = nlohmann::json::object(); }},
        {"a roll without face", [](nlohmann::json& j) { j["rolls"][3].erase("face"); }},
        {"a negative seat", [](nlohmann::json& j) { j["rolls"][3]["seat"] = -1; }},
        {"a face as text", [](nlohmann::json& j) { j["rolls"][3]["face"] = "4"; }},
        {"a huge turn", [](nlohmann::json& j) { j["rolls"][3]["turn"] = 1ULL << 40; }},
        {"an array", [](nlohmann::json& j) { j = nlohmann::json::array(); }},
    };
    for (const auto& [name, change] : cases) {
        nlohmann::json json = good;
        change(json);
        const auto bad = ReadDiceProof(json);
        EXPECT_FALSE(bad.proof) << name;
        // A refusal carries a reason as well as no proof.
        EXPECT_FALSE(bad.error.empty()) << name;
    }
    // Text that breaks off midway must also come back without a proof; an exception would fail the
    // test.
    EXPECT_FALSE(ReadDiceProof(std::string("{\"version\":1,")).proof);
}

// The reports as the server sends them: every entry carries the commitment, the entry on turn its face and
// the roll's number.
nlohmann::json Report(const DiceProof& proof, int roll, bool isWin = false) {
    nlohmann::json report = nlohmann::json::array();
    for (std::size_t seat = 0; seat < proof.seats.size(); ++seat) {
        // A roll of -1 means that nobody is on turn. It is tested first, because cast to an index
        // it would point far outside the rolls.
        const bool isTurn = roll >= 0 && proof.rolls[static_cast<std::size_t>(roll)].seat == static_cast<int>(seat);
        // For roll 6 the entry of seat 0 has the face and the number 6, while seat 1 has face 0
        // and number -1. Only seat 0 can be the winner.
        report.push_back({{"userId", proof.seats[seat]},
                          {"isturn", isTurn},
                          {"nextturndice", isTurn ? proof.rolls[static_cast<std::size_t>(roll)].face : 0},
                          {"diceRoll", isTurn ? roll : -1},
                          {"isWin", isWin && seat == 0},
                          {"diceCommitment", proof.commitment}});
    }
    return report;
}

TEST(DiceWitness, TheRevealAfterTheWinnerIsCheckedAgainstEveryFaceSeen) {
    const DiceProof proof = TrueProof();
    DiceWitness witness;
    witness.Begin("12", "c0ffee");
    for (int roll = 0; roll < 40; ++roll) witness.OnReport(Report(proof, roll));
    // The winning report ends the match and has no roll, so the count of faces stays at 40.
    witness.OnReport(Report(proof, -1, true));
    EXPECT_EQ(witness.FacesSeen(), 40);
    EXPECT_EQ(witness.OnReveal(proof.ToJson()).Text(), "Dice verified: 40 rolls");
}

TEST(DiceWitness, ARevealBeforeTheEndIsRefusedAndTheWarningStays) {
    const DiceProof proof = TrueProof();
    DiceWitness witness;
    witness.Begin("12", "c0ffee");
    witness.OnReport(Report(proof, 0));
    // Every value in this proof is true; it is refused only because no report has named a winner
    // yet.
    EXPECT_EQ(witness.OnReveal(proof.ToJson()).Text(),
              "Dice not verified: the seed was revealed before the match was over");
    // The match now ends properly and the same proof comes again, but the early reveal is
    // remembered.
    witness.OnReport(Report(proof, -1, true));
    EXPECT_FALSE(witness.OnReveal(proof.ToJson()).isVerified) << "a seed known early stays a warning";
    witness.Begin("12", "c0ffee");
    witness.OnReport(Report(proof, 0));
    // The other way to end a match: no report with a winner is needed before the reveal.
    witness.OnMatchOver();
    EXPECT_TRUE(witness.OnReveal(proof.ToJson()).isVerified) << "a new match starts without the warning";
}

TEST(DiceWitness, AFaceSeenOtherThanTheProofSaysIsNamed) {
    DiceProof proof = TrueProof();
    DiceWitness witness;
    // An empty client seed leaves that comparison out, so the verdicts below rest on the seed, the
    // commitment and the faces.
    witness.Begin("12", "");
    for (int roll = 0; roll < 10; ++roll) witness.OnReport(Report(proof, roll));
    witness.OnReport(Report(proof, -1, true));
    // The server reveals a proof whose roll 6 is not what it announced (and the seed agrees with the proof).
    const DiceSeed otherSeed = DiceSeed::Draw();
    proof.seed = otherSeed.Hex();
    // The commitment stays the one from the reports, so it passes as announced, and the replaced
    // seed fails against it before a face is compared.
    proof.commitment = witness.Commitment();
    EXPECT_EQ(witness.OnReveal(proof.ToJson()).Text(), "Dice not verified: the seed does not match the commitment");

    DiceProof truth = TrueProof();
    DiceWitness second;
    second.Begin("12", "");
    // Roll 6 belongs to seat 0, so entry 0 is the one with its number. It is also the only roll
    // this witness sees, which shows that faces are matched by number and not by the order of
    // arrival.
    nlohmann::json report = Report(truth, 6);
    report[0]["nextturndice"] = OtherFace(truth.rolls[6].face);
    report[1]["nextturndice"] = OtherFace(truth.rolls[6].face);
    second.OnReport(report);
    second.OnMatchOver();
    EXPECT_TRUE(second.OnReveal(truth.ToJson()).failure.starts_with("Dice not verified: roll 6 showed "));
}

}  // namespace
}  // namespace dice
