#pragma once

#include <filesystem>
#include <ostream>

// `quilla-ludo --verify-table FILE`: checks a finished table's dice proof without the server, as
// docs/dice.md defines it. Prints "Dice verified: N rolls" and answers 0, or names what failed first and
// answers 1; a missing or unreadable file, or one that is not a proof, answers 2.
class TableProofVerifier {
public:
    TableProofVerifier() = delete;

    static int Run(const std::filesystem::path& file, std::ostream& out, std::ostream& errors);
};
