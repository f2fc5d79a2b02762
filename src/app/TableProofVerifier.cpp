/*
 * Reads a proof file whole, parses it and checks it; the verdict goes to out, reading and parsing
 * failures to errors, and the exit code tells the outcomes apart.
 */
#include "app/TableProofVerifier.h"

#include <fstream>
#include <sstream>

#include "dice/DiceProof.h"
#include "dice/DiceProofCheck.h"

namespace {

constexpr int kVerified = 0;
constexpr int kNotVerified = 1;
constexpr int kUnreadable = 2;

}  // namespace

int TableProofVerifier::Run(const std::filesystem::path& file, std::ostream& out, std::ostream& errors) {
    std::ifstream input(file, std::ios::binary);
    std::ostringstream text;
    if (input) text << input.rdbuf();
    // An empty file passes here, as the failed copy marks text and not input, and is left to
    // ReadDiceProof to judge.
    if (!input || input.bad() || std::filesystem::is_directory(file)) {
        errors << "quilla-ludo: cannot read " << file.string() << "\n";
        return kUnreadable;
    }
    const auto reading = dice::ReadDiceProof(text.str());
    if (!reading.proof) {
        errors << "quilla-ludo: " << file.string() << " is not a dice proof: " << reading.error << "\n";
        return kUnreadable;
    }
    const auto verdict = dice::DiceProofCheck::Check(*reading.proof);
    out << verdict.Text() << "\n";
    return verdict.isVerified ? kVerified : kNotVerified;
}
