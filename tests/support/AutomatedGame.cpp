/*
 * Runs the game as a child process under a fixed set of automation arguments and trades one
 * command line for one line of JSON.
 */
#include "AutomatedGame.h"

namespace testsupport {
namespace {

ChildProcess::Options GameOptions(const std::string& program, const std::filesystem::path& dataFolder,
                                  std::vector<std::string> extra) {
    // Extra arguments go after the fixed ones, and the closing true silences the child's standard
    // error.
    std::vector<std::string> arguments{program, "--headless", "--automation",     "--seed",
                                       "7",     "--data-dir", dataFolder.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return ChildProcess::Options{arguments, {}, {}, true};
}

}  // namespace

AutomatedGame::AutomatedGame(const std::string& program, const std::filesystem::path& dataFolder,
                             std::vector<std::string> extraArguments)
    : process_(GameOptions(program, dataFolder, std::move(extraArguments))) {}

// A refused write, a missing line (ReadLine's default wait is 20 seconds) and an unparsable line
// each become an object with ok false, so a caller needs no separate error path.
platform::Json AutomatedGame::Send(const std::string& line) {
    if (!process_.WriteLine(line)) return platform::Json{{"ok", false}, {"error", "the game took no command"}};
    auto answer = process_.ReadLine();
    if (!answer) return platform::Json{{"ok", false}, {"error", "no answer"}};
    platform::JsonResult parsed = platform::ParseJson(*answer);
    if (!parsed.ok()) return platform::Json{{"ok", false}, {"error", "not JSON: " + *answer}};
    return parsed.value;
}

}  // namespace testsupport
