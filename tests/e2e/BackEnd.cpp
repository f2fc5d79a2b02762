/*
 * Runs a real server process on a temporary database and lets a test stop, kill and restart it,
 * run its admin commands and read what it sent or logged. The first start asks for free ports and
 * stores them; later starts, the client settings and the page requests all use the stored ones.
 */
#include "BackEnd.h"

#include "ChildProcess.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>

BackEnd::BackEnd(std::vector<std::string> serverArguments)
    : process_(folder_.Path() + "/server.log"), serverArguments_(std::move(serverArguments)) {
    // Both ports are still 0 here, which leaves the choice to the system. After a failed start
    // they stay 0, and Started() is false.
    if (!process_.Start(StartArguments())) return;
    httpPort_ = process_.Port();
    gamePort_ = process_.WaitForGamePort();
}

std::vector<std::string> BackEnd::StartArguments() const {
    std::vector<std::string> arguments{"--db",        DatabasePath(),
                                       "--http-port", std::to_string(httpPort_),
                                       "--game-port", std::to_string(gamePort_),
                                       "--dev-pages"};
    arguments.insert(arguments.end(), serverArguments_.begin(), serverArguments_.end());
    return arguments;
}

std::vector<std::string> BackEnd::ClientSettings() const {
    return {"--set", "GAME_PORTAL_URL=" + HttpAddress(), "--set", "SOCKET_BASE_URL=" + GameAddress()};
}

BackEnd::AdminResult BackEnd::Admin(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{QUILLA_SERVER_PROGRAM, "admin", "--db", DatabasePath()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    testsupport::ChildProcess admin({command, {}, {}, false});
    AdminResult result;
    result.output = admin.ReadAll();
    // A command without an exit code, such as one that ran out of time, gives -1.
    result.exitCode = admin.Wait().value_or(-1);
    return result;
}

std::string BackEnd::DevPageValue(const std::string& mobile, const std::string& kind, const std::string& member) const {
    httplib::Client client("127.0.0.1", httpPort_);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    httplib::Result answer = client.Get("/dev/otp?mobile=" + mobile);
    if (!answer || answer->status != 200) return {};
    // Parsing without exceptions turns a broken body into a value that is no object, so the answer
    // is empty.
    nlohmann::json page = nlohmann::json::parse(answer->body, nullptr, false);
    if (!page.is_object() || !page.contains("result") || !page["result"].is_object()) return {};
    const nlohmann::json& result = page["result"];
    if (result.value("kind", "") != kind) return {};
    return result.value(member, "");
}

std::string BackEnd::OtpSentTo(const std::string& mobile) const { return DevPageValue(mobile, "otp", "otp"); }

std::string BackEnd::TemporaryPasswordSentTo(const std::string& mobile) const {
    return DevPageValue(mobile, "temporaryPassword", "password");
}

int BackEnd::Answered(const std::string& path) const {
    std::string log = Log();
    // The spaces keep "/api/login" from matching a longer path that begins with it.
    std::string needle = " " + path + " ";
    int count = 0;
    for (std::size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + 1)) ++count;
    return count;
}

void BackEnd::Stop() {
    process_.Signal(SIGTERM);
    process_.Wait();
}

void BackEnd::Kill() {
    process_.Signal(SIGKILL);
    process_.Wait();
}

bool BackEnd::Restart() {
    if (!process_.Start(StartArguments())) return false;
    // The stored ports were passed on this start, so addresses handed out earlier stay valid;
    // coming up on others counts as failure.
    return process_.Port() == httpPort_ && process_.WaitForGamePort() == gamePort_;
}
