#pragma once

#include "ChildProcess.h"
#include "platform/Json.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A node script of this folder run as a peer of a test: it prints {"port": N} once it listens on loopback,
// then takes JSON commands on its standard input and prints one JSON report per line. The script stops when
// its input closes, which the destructor does.
class NodePeer {
public:
    // Script name and arguments, e.g. {"reference-server.js", "--ping-interval", "200"}.
    explicit NodePeer(std::vector<std::string> scriptAndArguments);
    ~NodePeer();
    NodePeer(const NodePeer&) = delete;
    NodePeer& operator=(const NodePeer&) = delete;

    // Empty when the peer is listening; otherwise why not.
    const std::string& StartError() const { return startError_; }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/socket.io/"; }

    void Send(const platform::Json& command);
    std::optional<platform::Json> NextReport(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads reports until one has the member `key`; the others are skipped.
    std::optional<platform::Json> WaitForReport(const std::string& key,
                                                std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void Kill();

private:
    std::unique_ptr<testsupport::ChildProcess> process_;
    int port_ = 0;
    std::string startError_;
};
