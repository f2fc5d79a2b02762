/*
 * Runs a command through a shell, with its output going to a log file, and learns what the program
 * reports by polling that same file. The log path is thus the only channel back from the program.
 */
#include "bench/gameserver/PinnedProgram.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace server::bench {

PinnedProgram::PinnedProgram(const std::string& cpus, const std::string& logPath,
                             const std::vector<std::string>& command)
    : logPath_(logPath) {
    // The exec and taskset each replace the running process, so the child's pid, and the SIGTERM
    // sent to it, belong to the program itself and not to a shell around it.
    std::string line = "exec taskset -c " + cpus;
    for (const auto& part : command) line += " '" + part + "'";
    line += " >'" + logPath + "' 2>&1";
    process_ = std::make_unique<testsupport::ChildProcess>(
        testsupport::ChildProcess::Options{{"/bin/sh", "-c", line}, {}, {}, false});
}

PinnedProgram::~PinnedProgram() {
    process_->Kill(SIGTERM);
    process_->Wait(std::chrono::seconds(20));
}

bool PinnedProgram::IsRunning() { return !process_->Wait(std::chrono::milliseconds(0)); }

int PinnedProgram::WaitForNumberAfter(const std::string& marker) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream file(logPath_);
        std::stringstream text;
        text << file.rdbuf();
        const auto at = text.str().find(marker);
        // Parsing stops at the first character that is not a digit: `{"port":4100}` gives 4100.
        if (at != std::string::npos) return std::atoi(text.str().c_str() + at + marker.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

}  // namespace server::bench
