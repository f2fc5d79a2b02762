/*
 * Runs a node script as a child process and trades lines of JSON with it. The constructor ends
 * with either a listening port or a start error, so a test checks the error before it uses the
 * address. Reports are read from one stream in order, and a report that one wait skips is gone for
 * the next.
 */
#include "NodePeer.h"

#include <filesystem>

#include <csignal>

namespace {

std::string MissingPackagesError() {
    std::filesystem::path packages = std::filesystem::path(QUILLA_CONFORMANCE_DIR) / "node_modules" / "socket.io";
    if (std::filesystem::exists(packages)) return "";
    return "the reference npm packages are not installed in tests/conformance: run scripts/install-deps";
}

}  // namespace

NodePeer::NodePeer(std::vector<std::string> scriptAndArguments) {
    startError_ = MissingPackagesError();
    if (!startError_.empty()) return;
    testsupport::ChildProcess::Options options;
    // The list needs at least the script name: front() and begin() + 1 are undefined on an empty
    // one.
    options.arguments = {QUILLA_NODE_PROGRAM, std::string(QUILLA_CONFORMANCE_DIR) + "/" + scriptAndArguments.front()};
    options.arguments.insert(options.arguments.end(), scriptAndArguments.begin() + 1, scriptAndArguments.end());
    process_ = std::make_unique<testsupport::ChildProcess>(options);
    if (!process_->Started()) {
        startError_ = "node did not start";
        return;
    }
    std::optional<platform::Json> first = NextReport(std::chrono::seconds(20));
    const platform::Json* port = first ? platform::FindMember(*first, "port") : nullptr;
    if (!port || !port->is_number_integer()) {
        startError_ = "the peer did not say its port";
        return;
    }
    port_ = port->get<int>();
}

NodePeer::~NodePeer() {
    if (!process_) return;
    // Closed input asks the script to stop by itself; it is killed only when the five seconds pass
    // without its end.
    process_->CloseInput();
    if (!process_->Wait(std::chrono::seconds(5))) process_->Kill(SIGKILL);
}

void NodePeer::Send(const platform::Json& command) {
    if (process_) process_->WriteLine(platform::WriteJson(command));
}

std::optional<platform::Json> NodePeer::NextReport(std::chrono::milliseconds timeout) {
    if (!process_) return std::nullopt;
    std::optional<std::string> line = process_->ReadLine(timeout);
    if (!line) return std::nullopt;
    platform::JsonResult parsed = platform::ParseJson(*line);
    if (!parsed.ok()) return std::nullopt;
    return parsed.value;
}

std::optional<platform::Json> NodePeer::WaitForReport(const std::string& key, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Each read gets only what is left of the one deadline: after 4 s of skipped reports, 6 s
        // of 10 remain. A line that is not JSON ends the wait as well.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        std::optional<platform::Json> report = NextReport(left);
        if (!report) return std::nullopt;
        if (platform::FindMember(*report, key)) return report;
    }
}

void NodePeer::Kill() {
    if (process_) process_->Kill(SIGKILL);
}
