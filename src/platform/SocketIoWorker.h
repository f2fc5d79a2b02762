#pragma once

#include "platform/SocketIoSession.h"
#include "platform/WebSocketConnection.h"

#include <functional>
#include <string>

namespace platform {

// What the network thread tells the owner of a Socket.IO connection.
struct SocketIoNotice {
    enum class Kind { Connected, Event, ConnectFailed, Disconnected };
    Kind kind = Kind::Connected;
    std::string name;  // the event's name
    std::string text;  // the event's arguments as JSON text, or the reason of a failure or disconnect
};

// The network-thread half of a Socket.IO client: the protocol session driven by its WebSocket and timer.
// Notices leave through `deliver`, which is called on the network thread and must hand them over to the
// owner's thread. Emit and Close may be called from any thread; destroying the worker stops its thread.
class SocketIoWorker final : private WebSocketConnection::Listener, private SocketIoSession::Output {
public:
    using Deliver = std::function<void(SocketIoNotice)>;

    SocketIoWorker(SocketIoSession::Settings settings, Deliver deliver);
    ~SocketIoWorker() override = default;
    SocketIoWorker(const SocketIoWorker&) = delete;
    SocketIoWorker& operator=(const SocketIoWorker&) = delete;

    void Start(const SocketIoAddress& address);
    void Emit(std::string frame);
    void Close();

private:
    void OnOpened() override {}
    void OnText(std::string frame) override;
    void OnEnded(std::string reason) override;
    void OnTimer() override;

    void SendFrame(std::string frame) override { connection_.Send(std::move(frame)); }
    void EndTransport() override { connection_.Close(); }
    void ReportConnected() override;
    void ReportEvent(std::string name, std::string arguments) override;
    void ReportConnectFailed(std::string reason) override;
    void ReportDisconnected(std::string reason) override;

    void RearmTimer() { connection_.ArmTimer(session_.NextDeadline()); }

    Deliver deliver_;
    SocketIoSession session_;
    WebSocketConnection connection_;  // declared last: its thread stops before the session goes
};

}  // namespace platform
