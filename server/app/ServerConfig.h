#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/common/UsableCores.h"
#include "server/net/AccessLogLine.h"
#include "server/net/TrustedProxies.h"
#include "server/store/Connection.h"

namespace server {

// The game server's timings and limits, in whole milliseconds, seconds or bytes as named.
struct GameConfig {
    int pingIntervalMs = 25000;
    int pingTimeoutMs = 20000;
    int maxPayloadBytes = 100000;
    int tableWaitSeconds = 20;
    int privateWaitSeconds = 180;
    int turnSeconds = 20;
    int botDelayMs = 1000;
    int turnPauseMs = 600;
    // Events a connection may send per second (three seconds' worth at once) before it counts as a flood.
    int eventsPerSecond = 20;
    // In a cluster: how long a node's tables stay its own after its last renewal.
    int leaseMs = 5000;
};

// The limits of accounts and their passwords, in the units named.
struct AccountConfig {
    // Password hashing runs on threads of its own, at most this many at once (64 MiB each), with at most
    // hashQueue requests waiting; a request past that is refused at once.
    int hashThreads = 2;
    int hashQueue = 64;
    // A registration whose number is not confirmed holds that number, its e-mail and social id this long;
    // then another sign-up may take them.
    int registrationHoldMinutes = 10;
    // Wrong passwords of one account: tries wait after this many, the account locks after that many.
    int loginDelayAfter = 5;
    int loginLockAfter = 20;
    // The same for one client address, which many players may share; the lock lasts as long.
    int addressDelayAfter = 20;
    int addressLockAfter = 100;
    int loginLockMinutes = 15;
    // Per mobile number and day: codes sent (sign-ups, resends, KYC number changes) and wrong codes tried.
    int otpSendsPerDay = 10;
    int otpTriesPerDay = 20;
};

// How the server runs: from the flags, over an optional JSON config file, over the defaults.
struct ServerConfig {
    // An SQLite file (default: in the user's data folder) or a postgresql:// address.
    std::string dbPath;
    std::string listen = "127.0.0.1";
    std::uint16_t httpPort = 3010;
    // Follows a free HTTP port (0) to a free port of its own unless given, so that test servers side by
    // side never meet on the default.
    std::uint16_t gamePort = 3012;
    bool isGamePortGiven = false;
    // The web API's threads: by default one per core the process may run on, since more only queue behind
    // each other and lengthen the slowest answers.
    int threads = UsableCores::Count();
    std::optional<std::int64_t> commissionBasisPoints;
    std::string otpSender = "dev";
    std::string keyFile;  // default: server.key in the data folder
    // Where the key file and the KYC photos live; default: the SQLite file's folder, or with PostgreSQL the
    // user's data folder.
    std::string dataFolder;
    store::Durability durability = store::Durability::Full;
    // Where players reach the server ("https://ludo.example.in"), for the addresses written into answers;
    // empty: http://<listen>:<HTTP port>. Never taken from a request.
    std::string publicUrl;
    // The development pages (/dev/otp, /dev/identity) that read every OTP and sign in as anyone.
    bool devPages = false;
    // The Redis server the game-server nodes of a cluster share ("HOST:PORT" or a socket path), and this
    // node's name among them; no Redis: a single process.
    std::string redis;
    std::string nodeId;
    // One line per answered request: today's plain text after the log's time stamp, or a JSON object.
    net::AccessLogFormat accessLog = net::AccessLogFormat::Plain;
    // Opens /metrics to requests that carry it as a Bearer token, from any peer; without it only loopback
    // peers that no proxy forwarded read the metrics. Read from the config file only: a command line is
    // visible to every user of the machine.
    std::string metricsToken;
    // The proxies in front (their IP addresses) whose X-Forwarded-For names the client for the login limits
    // per address and the access log. From the config file only, like the token.
    net::TrustedProxies trustedProxies;
    GameConfig game;
    AccountConfig accounts;

    std::string DataFolder() const;
    std::string KycFolder() const;
    // publicUrl, or the listen address with the port the HTTP listener got.
    std::string PublicUrl(std::uint16_t httpPort) const;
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
    [[nodiscard]] static std::optional<std::string> ApplyFile(const std::string& path, ServerConfig& config);
    [[nodiscard]] static std::optional<std::string> ApplyFlag(const std::string& flag, const std::string& value,
                                                              ServerConfig& config);
    // The game's and the accounts' numeric settings; nothing when `flag` is not one of them.
    static std::optional<std::optional<std::string>> ApplyNumberFlag(const std::string& flag, const std::string& value,
                                                                     ServerConfig& config);
};

}  // namespace server
