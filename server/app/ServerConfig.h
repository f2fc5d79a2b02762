#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store/Connection.h"

namespace server {

// How the server runs: from the flags, over an optional JSON config file, over the defaults.
struct ServerConfig {
    std::string dbPath;  // default: the user's data folder
    std::string listen = "127.0.0.1";
    std::uint16_t httpPort = 3010;
    std::uint16_t gamePort = 3012;
    int threads = 8;
    std::optional<std::int64_t> commissionBasisPoints;
    std::string otpSender = "dev";
    std::string keyFile;  // default: server.key beside the database
    store::Durability durability = store::Durability::Full;

    std::string DataFolder() const;
    std::string KycFolder() const;
};

// Result of reading the command line: a config, or a message and whether it is an error or help text.
struct ConfigOutcome {
    std::optional<ServerConfig> config;
    std::string message;
    bool isHelp = false;
};

class ServerConfigReader {
public:
    static ConfigOutcome Read(const std::vector<std::string>& arguments);
    static std::string DefaultDataFolder();
    static std::string Usage();

private:
    static std::optional<std::string> ApplyFile(const std::string& path, ServerConfig& config);
    static std::optional<std::string> ApplyFlag(const std::string& flag, const std::string& value, ServerConfig& config);
};

}  // namespace server
