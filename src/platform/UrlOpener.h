#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace platform {

// Opens web addresses in the system's browser through an opener program (xdg-open), started directly
// with the address as its one argument: no shell ever sees the address. Only http and https addresses
// are opened. Main thread only.
class UrlOpener {
public:
    explicit UrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    // Returns an empty text once the opener has started, else the reason (unsupported address, opener
    // missing). The browser's own failures come later and are logged.
    [[nodiscard]] std::string Open(const std::string& address);

private:
    void ReapFinished();

    std::string program_;
    std::vector<pid_t> children_;
};

}  // namespace platform
