/*
 * Reads and raises the process's soft limit with getrlimit and setrlimit. A hard limit of infinity
 * is first replaced by a finite figure, and a soft limit that is already high enough is left
 * alone.
 */
#include "server/net/DescriptorLimit.h"

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace server::net {

namespace {

// An unlimited hard limit cannot be the soft one: the kernel caps open files at fs.nr_open.
rlim_t KernelCeiling() {
    std::ifstream file("/proc/sys/fs/nr_open");
    rlim_t ceiling = 0;
    file >> ceiling;
    // The ceiling is still 0 when the file cannot be opened or parsed; 1,048,576 is used then.
    return ceiling > 0 ? ceiling : 1024 * 1024;
}

}  // namespace

std::optional<std::string> DescriptorLimit::RaiseSoftToHard() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::string("cannot read the open file limit: ") + std::strerror(errno);
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? KernelCeiling() : limit.rlim_max;
    // With soft 1024 and hard 4096 the call goes on to set 4096; with both at 4096 it ends here.
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= wanted) return std::nullopt;
    limit.rlim_cur = wanted;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return "cannot raise the open file limit to " + std::to_string(wanted) + ": " + std::strerror(errno);
    }
    return std::nullopt;
}

std::uint64_t DescriptorLimit::Soft() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace server::net
