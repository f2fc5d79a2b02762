#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace server::bench {

// A program on the given cores (as taskset takes them), its standard output and error in a file; stopped
// with SIGTERM when the object goes.
class PinnedProgram {
public:
    PinnedProgram(const std::string& cpus, const std::string& logPath, const std::vector<std::string>& command);
    ~PinnedProgram();

    bool IsRunning();
    // The number after `marker` in the log, once it shows; 0 when it does not within 20 s.
    int WaitForNumberAfter(const std::string& marker) const;
    pid_t Pid() const { return process_->Pid(); }

private:
    std::string logPath_;
    std::unique_ptr<testsupport::ChildProcess> process_;
};

}  // namespace server::bench
