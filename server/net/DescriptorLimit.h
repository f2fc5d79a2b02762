#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace server::net {

// The process's limit of open file descriptors: every connection holds one, so it bounds how many players
// the listeners can serve at once.
class DescriptorLimit {
public:
    // Raises the soft limit to the hard one; the error text when the system refuses.
    [[nodiscard]] static std::optional<std::string> RaiseSoftToHard();
    // The soft limit in force; 0 when it cannot be read.
    static std::uint64_t Soft();
};

}  // namespace server::net
