#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace server::bench {

// A process and every process below it, as /proc shows them now: the benchmark charges a server for all
// of its processes, whatever wrapper started them.
class ProcessTree {
public:
    explicit ProcessTree(pid_t root) : root_(root) {}

    // User and system processor time of the live members, all their threads, in seconds.
    double CpuSeconds() const;
    std::int64_t ResidentKiB() const;

    // The whole file, or "" when it cannot be opened or read: a process of the machine that ends between
    // the open and the read of its /proc file makes the read fail, and that must not end the benchmark.
    static std::string ReadFile(const std::string& path);

private:
    std::vector<pid_t> Members() const;

    pid_t root_;
};

}  // namespace server::bench
