/*
 * Checks that an address is a web one, starts the opener program on it and keeps the process id
 * until the exit status has been collected. Collecting never blocks, and happens only on the next
 * Open and in the destructor, so a failure may be logged long after its address was opened.
 */
#include "platform/UrlOpener.h"

#include "platform/Log.h"
#include "platform/WebAddress.h"

#include <cerrno>
#include <cstring>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

UrlOpener::~UrlOpener() { ReapFinished(); }

std::string UrlOpener::Open(const std::string& address) {
    ReapFinished();
    std::optional<WebAddress> parsed = WebAddress::Parse(address);
    if (!parsed || !parsed->IsWeb() || parsed->host.empty()) return "Only web addresses (http or https) can be opened";
    std::string program = program_;
    // The argument array needs writable characters, hence the local copies.
    std::string argument = address;
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    int error = ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ);
    if (error == ENOENT) return "Cannot open the address: " + program_ + " is not installed";
    if (error != 0) return "Cannot open the address: " + std::string(std::strerror(error));
    children_.push_back(child);
    return {};
}

void UrlOpener::ReapFinished() {
    std::erase_if(children_, [this](pid_t child) {
        int status = 0;
        pid_t done = ::waitpid(child, &status, WNOHANG);
        // Zero means the opener is still running, so its id is kept. A waitpid error drops the id
        // like a finished process.
        if (done == 0) return false;
        if (done == child && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            LogWarning(program_ + " could not open an address (exit status " + std::to_string(WEXITSTATUS(status)) +
                       ")");
        }
        return true;
    });
}

}  // namespace platform
