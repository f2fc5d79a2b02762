/*
 * Adds up processor time and resident memory over a process and its descendants, read from /proc.
 * Each query walks the tree afresh, so children started since the last one are counted. Processes
 * may exit between the walk and the reading; their files then read as empty text and add nothing
 * to the sum.
 */
#include "bench/gameserver/ProcessTree.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace server::bench {

namespace {

// The fields of /proc/PID/stat after the command name, which may hold spaces and parentheses.
std::vector<std::string> StatFields(pid_t pid) {
    const std::string text = ProcessTree::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The last parenthesis ends the name: "7 (a) b) S 1" leaves "S 1", where the first one would
    // leave "b) S 1" and shift the fields.
    const auto end = text.rfind(')');
    if (end == std::string::npos) return {};
    std::istringstream rest(text.substr(end + 1));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;) fields.push_back(field);
    return fields;
}

// After the name: state is field 0, the parent 1, user time 11 and system time 12 (stat(5) counts from 3).
constexpr std::size_t kParentField = 1;
constexpr std::size_t kUserTimeField = 11;
constexpr std::size_t kSystemTimeField = 12;

std::int64_t ResidentKiBOf(pid_t pid) {
    std::istringstream status(ProcessTree::ReadFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
        // "VmRSS: 5120 kB" gives 5120, as the parse skips the blanks and stops at the unit. A
        // process without this line counts as 0.
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    }
    return 0;
}

}  // namespace

std::string ProcessTree::ReadFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return "";
    std::string text;
    char chunk[4096];
    while (true) {
        const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        // A failed read drops what came before it, so callers get the whole text or none.
        if (got < 0) text.clear();
        if (got <= 0) break;
        text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return text;
}

// Maps each parent to its children in one pass over /proc, then collects the descendants level by
// level from the root, which is included even if it has gone.
std::vector<pid_t> ProcessTree::Members() const {
    std::multimap<pid_t, pid_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::atoi(name.c_str());
        const auto fields = StatFields(pid);
        if (fields.size() > kParentField) children.emplace(std::atoi(fields[kParentField].c_str()), pid);
    }
    std::vector<pid_t> members{root_};
    // The list grows while it is walked, which would invalidate iterators, hence the index.
    for (std::size_t next = 0; next < members.size(); ++next) {
        const auto [begin, end] = children.equal_range(members[next]);
        for (auto child = begin; child != end; ++child) members.push_back(child->second);
    }
    return members;
}

double ProcessTree::CpuSeconds() const {
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    double ticks = 0;
    for (const pid_t pid : Members()) {
        const auto fields = StatFields(pid);
        if (fields.size() <= kSystemTimeField) continue;
        ticks += std::atof(fields[kUserTimeField].c_str()) + std::atof(fields[kSystemTimeField].c_str());
    }
    // At 100 ticks per second, 250 ticks are 2.5 s.
    return ticks / ticksPerSecond;
}

std::int64_t ProcessTree::ResidentKiB() const {
    std::int64_t total = 0;
    for (const pid_t pid : Members()) total += ResidentKiBOf(pid);
    return total;
}

}  // namespace server::bench
