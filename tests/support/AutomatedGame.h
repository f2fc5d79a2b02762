#pragma once

#include "ChildProcess.h"
#include "platform/Json.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// quilla-ludo started headless with its automation interface, driven line by line as a test or a person
// drives it: each command gets its parsed answer (an error answer when none came).
class AutomatedGame {
public:
    AutomatedGame(const std::string& program, const std::filesystem::path& dataFolder,
                  std::vector<std::string> extraArguments = {});

    platform::Json Send(const std::string& line);
    ChildProcess& Process() { return process_; }

private:
    ChildProcess process_;
};

}  // namespace testsupport
