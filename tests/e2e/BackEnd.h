#pragma once

#include "tests/server/ServerProcess.h"
#include "tests/server/TemporaryFolder.h"

#include <cstdint>
#include <string>
#include <vector>

// quilla-server started for one test: a temporary database and free loopback ports chosen by the system,
// read from its listening lines, with the loopback development pages (OTPs, identities). Stopped when the
// object goes. The operator's commands run through the real `quilla-server admin` on the same database.
class BackEnd {
public:
    struct AdminResult {
        int exitCode = -1;
        std::string output;  // what it printed on standard output
    };

    // `serverArguments` are further flags of quilla-server (the game's pace: --table-wait, --turn-pause, ...).
    explicit BackEnd(std::vector<std::string> serverArguments = {});

    bool Started() const { return httpPort_ != 0 && gamePort_ != 0; }
    // Up to now: with the line of every request answered before the call.
    std::string Log() const { return process_.LogUpToNow(); }
    std::uint16_t HttpPort() const { return httpPort_; }
    std::uint16_t GamePort() const { return gamePort_; }
    std::string HttpAddress() const { return "http://127.0.0.1:" + std::to_string(httpPort_); }
    std::string GameAddress() const { return "http://127.0.0.1:" + std::to_string(gamePort_) + "/socket.io/"; }
    std::string DatabasePath() const { return folder_.Path() + "/quilla.db"; }
    // The game's address settings for this back end, as --set arguments.
    std::vector<std::string> ClientSettings() const;

    // `quilla-server admin --db <this database> arguments...`, bounded in time.
    AdminResult Admin(const std::vector<std::string>& arguments) const;
    // The money audit of this back end's database (`admin audit`), for the end of every test that moves
    // money: exit code 0 when the books hold, 1 with the breaking rows in the output.
    AdminResult AuditMoney() const { return Admin({"audit"}); }
    // What the development page shows for a number: the latest OTP, or the temporary password after a
    // forgotten password; empty when there is none.
    std::string OtpSentTo(const std::string& mobile) const;
    std::string TemporaryPasswordSentTo(const std::string& mobile) const;
    // How many requests of the path (e.g. "/api/login") the server has answered, from its access log.
    int Answered(const std::string& path) const;
    // Stops the server (SIGTERM) and waits for it.
    void Stop();
    // Kills the server (SIGKILL), as a crash would, and waits for it.
    void Kill();
    // Starts the server again on the same database and the same ports; false when it did not come up.
    bool Restart();

private:
    std::vector<std::string> StartArguments() const;
    std::string DevPageValue(const std::string& mobile, const std::string& kind, const std::string& member) const;

    server::testing::TemporaryFolder folder_;
    server::testing::ServerProcess process_;
    std::uint16_t httpPort_ = 0;
    std::uint16_t gamePort_ = 0;
    std::vector<std::string> serverArguments_;
};
