/*
 * Parses the servers' core list from the environment and confines the calling thread to the
 * remaining cores.
 */
#include "bench/gameserver/BenchCpus.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace server::bench {

BenchCpus BenchCpus::FromEnvironment() {
    const char* given = std::getenv("QUILLA_BENCH_CPUS");
    // An empty variable counts as unset.
    BenchCpus cpus{given && *given ? given : "0,1", {}};
    std::stringstream parts(cpus.text);
    for (std::string part; std::getline(parts, part, ',');) cpus.list.push_back(std::atoi(part.c_str()));
    return cpus;
}

void BenchCpus::PinCallerAway() const {
    cpu_set_t set;
    CPU_ZERO(&set);
    const unsigned cpus = std::thread::hardware_concurrency();
    for (unsigned cpu = 0; cpu < cpus; ++cpu) {
        if (std::find(list.begin(), list.end(), static_cast<int>(cpu)) == list.end()) CPU_SET(cpu, &set);
    }
    // With "0,1" on eight cores the caller keeps 2 to 7. If the list names every core, the set is
    // empty, which sched_setaffinity would reject, so the affinity stays unchanged.
    if (CPU_COUNT(&set) > 0) sched_setaffinity(0, sizeof set, &set);
}

}  // namespace server::bench
