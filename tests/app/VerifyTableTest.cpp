// `quilla-ludo --verify-table FILE` as a player runs it: the program's exit status and what it prints, for a
// true proof, lies in it, and files that are no proof at all. The proofs' faces come from the test's own
// checker (tests/dice/IndependentDice), not from the game's code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "ChildProcess.h"
#include "tests/dice/IndependentDice.h"

namespace {

using testsupport::ChildProcess;

const std::string kSeed = "8f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0";

// Builds a proof that agrees with itself: the seed, table id and client seeds given to the checker
// are the same ones written into the proof. Changing one of them in only one place would make the
// true case fail.
nlohmann::json TrueProof() {
    const auto seed = dice::testing::IndependentDice::SeedFromHex(kSeed);
    const std::vector<std::string> clientSeeds = {"3b9f", "", "e77a"};
    const dice::testing::IndependentDice checker{seed, "5550001112", clientSeeds};
    nlohmann::json rolls = nlohmann::json::array();
    // Rolls count from 0 and seats go round in threes, so roll 4 belongs to seat 1 and roll 12 to
    // seat 0.
    for (int n = 0; n < 30; ++n)
        rolls.push_back({{"roll", n}, {"seat", n % 3}, {"turn", n}, {"face", checker.Face(n)}});
    return {{"version", 1},
            {"tableId", "5550001112"},
            {"status", "finished"},
            {"commitment", dice::testing::IndependentDice::Commitment(seed)},
            {"seed", kSeed},
            {"seats", {"41", "-1", "42"}},
            {"clientSeeds", clientSeeds},
            {"rolls", rolls}};
}

struct Outcome {
    // Lies outside the range of real exit statuses, so a run that yields none cannot pass for 0, 1
    // or 2.
    int status = -100;
    std::string out;
};

Outcome Verify(const std::filesystem::path& file) {
    ChildProcess program({{QUILLA_LUDO_PROGRAM, "--verify-table", file.string()}, {}, {}, true});
    Outcome run;
    // Output is read to its end before waiting; the other way round, a program blocked on a full
    // pipe would never exit.
    run.out = program.ReadAll();
    run.status = program.Wait().value_or(-100);
    return run;
}

class VerifyTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so one test's TearDown does not remove another's
        // files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("quilla-verify-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path Write(const std::string& name, const std::string& text) {
        const auto path = folder_ / name;
        // The stream is a temporary, closed at the end of this statement, so the text is on file
        // before the program is started on it.
        std::ofstream(path) << text;
        return path;
    }

    std::filesystem::path folder_;
};

TEST_F(VerifyTableTest, ATrueProofIsVerifiedAndEachLieNamesWhatFailedFirst) {
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        int status;
        std::string out;
    };
    // Each lie keeps the proof well formed. The changed face stays a valid one, as 3 becomes 4 and
    // 6 becomes 1, and the false seed has the usual 64 digits. A proof without rolls is still
    // true, because its seed matches the commitment.
    const std::vector<Case> cases = {
        {"true", [](nlohmann::json&) {}, 0, "Dice verified: 30 rolls\n"},
        {"a face changed",
         [](nlohmann::json& p) { p["rolls"][12]["face"] = p["rolls"][12]["face"].get<int>() % 6 + 1; }, 1,
         "Dice not verified: roll 12 was "},
        {"another seed", [](nlohmann::json& p) { p["seed"] = std::string(64, '7'); }, 1,
         "Dice not verified: the seed does not match the commitment\n"},
        {"client seeds swapped", [](nlohmann::json& p) { std::swap(p["clientSeeds"][0], p["clientSeeds"][2]); }, 1,
         "Dice not verified: roll "},
        {"no rolls", [](nlohmann::json& p) { p["rolls"] = nlohmann::json::array(); }, 0, "Dice verified: 0 rolls\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Built anew for each case, so a proof carries one change at most.
        nlohmann::json proof = TrueProof();
        test.change(proof);
        const Outcome run = Verify(Write(std::string(test.name) + ".json", proof.dump(2)));
        EXPECT_EQ(run.status, test.status);
        // Only the beginning is compared, since the faces named after the roll number depend on
        // the dice.
        EXPECT_TRUE(run.out.starts_with(test.out)) << run.out;
    }
}

// Status 2 keeps "could not be judged" apart from 1, "judged false". The text file holds the very
// words of a good verdict, so echoing its content would show up in the output check.
TEST_F(VerifyTableTest, AFileThatCannotBeReadOrIsNoProofExitsWithTwo) {
    nlohmann::json noSeed = TrueProof();
    noSeed.erase("seed");
    const std::vector<std::pair<const char*, std::filesystem::path>> cases = {
        {"missing", folder_ / "missing.json"},
        {"a folder", folder_},
        {"not JSON", Write("text.json", "Dice verified: 30 rolls")},
        {"empty", Write("empty.json", "")},
        {"a proof without its seed", Write("noseed.json", noSeed.dump())},
    };
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        const Outcome run = Verify(path);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "") << "nothing claims a verdict";
    }
}

}  // namespace
