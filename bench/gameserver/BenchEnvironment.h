#pragma once

#include <cstdlib>

namespace server::bench {

// A whole number a benchmark run is given in the environment; `fallback` when it is unset, not a number or
// below `least`.
inline int NumberFromEnvironment(const char* name, int fallback, int least = 1) {
    const char* text = std::getenv(name);
    const int number = text ? std::atoi(text) : fallback;
    return number >= least ? number : fallback;
}

}  // namespace server::bench
