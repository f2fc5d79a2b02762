#pragma once

#include "platform/SocketIoAddress.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace platform {

// A WebSocket client connection on a network thread of its own, with one timer. Everything it does happens
// on that thread: the listener is called there, and Send, Close and ArmTimer may be called only there (from
// the listener or from a posted job). The owner's thread may only Start, Post and Stop. Destroying the
// connection stops it at once and waits for the thread, which never blocks on anything but the network, so
// the wait is short and can never deadlock with the owner.
class WebSocketConnection {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnOpened() = 0;
        virtual void OnText(std::string frame) = 0;
        // Called once, whatever ended the connection (never after Stop).
        virtual void OnEnded(std::string reason) = 0;
        virtual void OnTimer() = 0;
    };

    // A frame larger than this ends the connection: the game's messages are a few kilobytes.
    static constexpr std::size_t MaxFrameBytes = 1 << 20;
    // The name the network threads carry, as tools and tests see it (at most 15 characters).
    static constexpr const char* NetworkThreadName = "socket-io";
    // How long a closing handshake may take before the connection is cut.
    static constexpr std::chrono::milliseconds CloseGrace{1000};

    explicit WebSocketConnection(Listener& listener);
    ~WebSocketConnection();
    WebSocketConnection(const WebSocketConnection&) = delete;
    WebSocketConnection& operator=(const WebSocketConnection&) = delete;

    // Starts the network thread, which resolves, connects and shakes hands. Once only.
    void Start(const SocketIoAddress& address);
    // Safe from any thread: runs the job on the network thread, unless the connection is over by then.
    void Post(std::function<void()> job);
    // Safe from any thread: ends everything at once, without a closing handshake or a call to the listener.
    void Stop();

    // Network thread only.
    void Send(std::string text);
    void Close();
    void ArmTimer(std::optional<TimePoint> due);

private:
    struct State;
    std::unique_ptr<State> state_;
    std::thread thread_;
};

}  // namespace platform
