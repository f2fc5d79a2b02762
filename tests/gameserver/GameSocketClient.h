#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace server::game::testing {

struct ReceivedEvent {
    std::string name;
    nlohmann::json argument;
};

// A plain Socket.IO client over a WebSocket for the tests of the real server process: connect with a
// token, emit events, wait for the ones the test expects. Pings are answered while waiting. Frames of any
// content can be sent raw, for the tests of bad input.
class GameSocketClient {
public:
    explicit GameSocketClient(std::uint16_t port);
    ~GameSocketClient();
    GameSocketClient(const GameSocketClient&) = delete;
    GameSocketClient& operator=(const GameSocketClient&) = delete;

    // Opens the WebSocket and joins the main namespace; the server's answer ("40{...}" or "44{...}"), or
    // empty when none came.
    std::string Connect(const std::string& token);
    bool IsOpen() const;
    void Emit(std::string_view name, const nlohmann::json& argument);
    void SendRaw(const std::string& frame, bool isBinary = false);
    // The next event of that name, skipping (and keeping) the others; nothing when none comes in time or the
    // connection ends. A time-out ends the connection, as the stream closes its socket then.
    std::optional<ReceivedEvent> WaitFor(std::string_view name,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads until the server closes the connection; false when it is still open after the timeout.
    bool WaitForClose(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The status code of the server's close frame; nothing until one came.
    std::optional<std::uint16_t> CloseCode() const;
    std::deque<ReceivedEvent>& Received() { return received_; }

private:
    // One frame, answering pings; nothing on time-out or close.
    std::optional<std::string> ReadFrame(std::chrono::steady_clock::time_point deadline);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::deque<ReceivedEvent> received_;
};

}  // namespace server::game::testing
