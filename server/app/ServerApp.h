#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "server/app/ServerConfig.h"
#include "server/auth/HashingPool.h"
#include "server/auth/PasswordVerifier.h"
#include "server/common/Clock.h"
#include "server/net/ServerLog.h"
#include "server/store/ConnectionPool.h"

namespace server {

// The whole back end in one object: database, identity services, the web API, the payment API, the
// portal and the development pages on one HTTP listener, and the real-time game server on another.
// main() and the tests create it the same way.
class ServerApp {
public:
    // Opens (and migrates) the database and prepares everything; nullptr and the error text on failure.
    static std::unique_ptr<ServerApp> Create(const ServerConfig& config, const Clock& clock, net::ServerLog& log,
                                             std::string& error);
    ~ServerApp();
    ServerApp(const ServerApp&) = delete;
    ServerApp& operator=(const ServerApp&) = delete;

    // Starts the web listener; the error text when the address cannot be used (a port in use).
    [[nodiscard]] std::optional<std::string> Start();
    std::uint16_t HttpPort() const;
    // Settles the tables the last run left running, then starts the game listener; the error text when it
    // cannot. Apart from Start, so that tests of the web API alone never bind a game port.
    [[nodiscard]] std::optional<std::string> StartGame();
    std::uint16_t GamePort() const;
    void Stop();

    store::ConnectionPool& Pool();
    auth::HashingPool& Hashing();
    const auth::PasswordVerifier& Passwords() const;

private:
    struct Parts;
    explicit ServerApp(std::unique_ptr<Parts> parts);

    std::unique_ptr<Parts> parts_;
};

// Opens the database folder and the database, applying the migrations; shared with the admin commands.
std::unique_ptr<store::ConnectionPool> OpenDatabase(const ServerConfig& config, int connections, std::string& error);

}  // namespace server
