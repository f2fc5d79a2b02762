/*
 * Parses the arguments and ends early with 2 for bad options, 0 after the help text, or the
 * verifier's code for a table check; the Application is built only when none of these applies.
 */
#include "app/AppOptions.h"
#include "app/Application.h"
#include "app/TableProofVerifier.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    AppOptionsResult parsed = ParseAppOptions(arguments);
    if (!parsed.error.empty()) {
        std::cerr << "quilla-ludo: " << parsed.error << "\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << AppUsage();
        return 0;
    }
    if (!parsed.options.verifyTable.empty())
        return TableProofVerifier::Run(parsed.options.verifyTable, std::cout, std::cerr);
    Application application(std::move(parsed.options));
    return application.Run(std::cin, std::cout);
}
