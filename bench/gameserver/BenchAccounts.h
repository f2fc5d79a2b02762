#pragma once

#include <string>
#include <vector>

namespace server::bench {

struct Players {
    std::vector<std::string> tokens;
    std::vector<std::string> userIds;
};

// Accounts with money and live session tokens written straight into a fresh database: a thousand sign-ups
// through the web API would spend a minute on password hashing that the measurements are not about.
Players MakeAccounts(const std::string& dbPath, int count);

}  // namespace server::bench
