#pragma once

#include "platform/EngineIoHandshake.h"
#include "platform/Json.h"
#include "socketio/SocketIoPacket.h"

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The protocol side of one Socket.IO connection over an Engine.IO WebSocket, without any I/O: it is told what
// the transport delivers and when time passes, and answers through its Output. It waits for the open
// packet, joins the main namespace with the auth payload, answers every ping, buffers emits until the join is
// acknowledged, and ends the connection on a connect time-out, a silent server, a refusal or a server
// disconnect. Each connection ends exactly once, reported as a failed connect before the join and as a
// disconnect after it; a close asked for by the owner is not reported (the owner knows).
class SocketIoSession {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    class Output {
    public:
        virtual ~Output() = default;
        virtual void SendFrame(std::string frame) = 0;
        // Ends the WebSocket politely; the session has no more to say.
        virtual void EndTransport() = 0;
        virtual void ReportConnected() = 0;
        virtual void ReportEvent(std::string name, std::string arguments) = 0;
        virtual void ReportConnectFailed(std::string reason) = 0;
        virtual void ReportDisconnected(std::string reason) = 0;
    };

    struct Settings {
        std::optional<Json> auth;  // the CONNECT payload, {"token": ...}
        std::chrono::milliseconds connectTimeout{4000};
    };

    enum class Phase { Idle, Opening, Joining, Connected, Ended };

    SocketIoSession(Settings settings, Output& output) : settings_(std::move(settings)), output_(output) {}

    // The transport starts connecting now; the connect time-out runs from here.
    void Begin(TimePoint now);
    void OnFrame(std::string_view frame, TimePoint now);
    void OnTransportEnded(std::string_view reason);
    void OnTimer(TimePoint now);
    // An encoded Engine.IO message: sent once joined, kept until then, dropped after the end.
    void Emit(std::string frame);
    void Close();

    Phase CurrentPhase() const { return phase_; }
    // When OnTimer is next needed; nothing once the session has ended.
    std::optional<TimePoint> NextDeadline() const;

private:
    using Packet = socketio::SocketIoPacket<Json>;

    void OnOpenPacket(std::string_view data, TimePoint now);
    void OnMessage(std::string_view data);
    void OnSocketIoPacket(const Packet& packet);
    void OnJoined();
    // Ends the connection for a reason of the peer or the network, and reports it.
    void Fail(std::string reason);

    Settings settings_;
    Output& output_;
    Phase phase_ = Phase::Idle;
    std::optional<EngineIoHandshake> handshake_;
    TimePoint connectDeadline_{};
    std::optional<TimePoint> silenceDeadline_;
    std::deque<std::string> waitingEmits_;
};

}  // namespace platform
