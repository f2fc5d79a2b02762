#pragma once

#include <string>
#include <vector>

namespace server::bench {

// The cores a benchmark runs its servers on, from QUILLA_BENCH_CPUS ("0,1" when unset), as taskset takes
// them and as a list. The load client runs on every other core, so that the two never share one.
struct BenchCpus {
    std::string text;
    std::vector<int> list;

    static BenchCpus FromEnvironment();
    // Moves the calling thread, and the threads it starts later, off the servers' cores.
    void PinCallerAway() const;
};

}  // namespace server::bench
