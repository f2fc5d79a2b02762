/*
 * Runs the connection as a state machine on phase_, which moves from Idle through Opening and
 * Joining to Connected, with Ended as the last stop from any of them. An incoming frame is
 * unwrapped in two layers: OnFrame handles the Engine.IO packet, and passes a message on to
 * OnMessage and OnSocketIoPacket for the Socket.IO packet inside. Two deadlines guard the
 * connection, one for joining and one for silence, and OnTimer acts on them when the owner calls
 * it at NextDeadline. Fail and Close are the two ways into Ended, and both drop the emits still
 * waiting.
 */
#include "platform/SocketIoSession.h"

#include "platform/Log.h"
#include "socketio/EngineIoPacket.h"

#include <algorithm>

namespace platform {

using socketio::EngineIoPacket;
using socketio::EngineIoPacketType;
using socketio::SocketIoPacketType;

namespace {

// A reason given as a plain JSON string wins, then the "message" member: {"message": "bad token"}
// gives "bad token". Without either, or without data, the fixed text is used, so the report has a
// reason in each case.
std::string ConnectErrorReason(const socketio::SocketIoPacket<Json>& packet) {
    if (packet.data && packet.data->is_string()) return packet.data->get<std::string>();
    if (auto message = packet.data ? MemberText(*packet.data, "message") : std::nullopt) return *message;
    return "connection refused";
}

// Wraps twice: the encoded Socket.IO packet becomes the data of an Engine.IO message. A disconnect
// from the main namespace goes out as "41", 4 for the message and 1 for the disconnect.
std::string MessageFrame(const socketio::SocketIoPacket<Json>& packet) {
    return EngineIoPacket::Encode(EngineIoPacketType::Message, packet.Encode());
}

}  // namespace

void SocketIoSession::Begin(TimePoint now) {
    // Only the first call counts; a later one can neither move the deadline nor revive an ended
    // session.
    if (phase_ != Phase::Idle) return;
    phase_ = Phase::Opening;
    connectDeadline_ = now + settings_.connectTimeout;
}

void SocketIoSession::OnFrame(std::string_view frame, TimePoint now) {
    if (phase_ == Phase::Idle || phase_ == Phase::Ended) return;
    const auto packet = EngineIoPacket::Decode(frame);
    if (!packet) {
        LogWarning("Socket.IO: dropped a frame that is no Engine.IO packet");
        return;
    }
    // Before the open packet there is no handshake_, so other packets are ignored. Past this block
    // the phase is Joining or Connected and handshake_ holds a value, which the ping case relies
    // on.
    if (phase_ == Phase::Opening) {
        if (packet->type == EngineIoPacketType::Open) OnOpenPacket(packet->data, now);
        return;
    }
    switch (packet->type) {
        case EngineIoPacketType::Ping:
            // The pong carries the ping's data back. Only a ping extends the silence deadline, not
            // a message: with a limit of 45 s, a ping at t = 10 s moves it to t = 55 s.
            output_.SendFrame(EngineIoPacket::Encode(EngineIoPacketType::Pong, packet->data));
            silenceDeadline_ = now + handshake_->SilenceLimit();
            return;
        case EngineIoPacketType::Close:
            output_.EndTransport();
            Fail("transport close");
            return;
        case EngineIoPacketType::Message:
            if (packet->isBinary) {
                LogWarning("Socket.IO: dropped a binary message, which the game never sends");
                return;
            }
            OnMessage(packet->data);
            return;
        default: return;
    }
}

void SocketIoSession::OnOpenPacket(std::string_view data, TimePoint now) {
    EngineIoHandshakeResult parsed = EngineIoHandshake::Parse(data);
    if (!parsed.ok()) {
        LogWarning("Socket.IO: " + parsed.error);
        output_.EndTransport();
        Fail("parse error");
        return;
    }
    handshake_ = *parsed.handshake;
    // Runs from the handshake on, so a server that opens and then never pings is noticed too. The
    // connect deadline stays in force until the join is acknowledged.
    silenceDeadline_ = now + handshake_->SilenceLimit();
    phase_ = Phase::Joining;
    output_.SendFrame(MessageFrame(Packet::Connect(settings_.auth)));
}

void SocketIoSession::OnMessage(std::string_view data) {
    Packet packet;
    if (const auto error = Packet::Decode(data, packet); error != socketio::SocketIoPacketError::None) {
        LogWarning("Socket.IO: dropped a packet: " + std::string(socketio::DescribeSocketIoPacketError(error)));
        return;
    }
    if (packet.nsp != socketio::kMainNamespace) return;
    OnSocketIoPacket(packet);
}

// Whether the join has happened decides what a packet means. A repeated Connect is ignored, so the
// connection is reported once; a refusal counts only before the join and an event only after it. A
// Disconnect counts in both phases, and Fail picks the matching report.
void SocketIoSession::OnSocketIoPacket(const Packet& packet) {
    bool joined = phase_ == Phase::Connected;
    switch (packet.type) {
        case SocketIoPacketType::Connect:
            if (!joined) OnJoined();
            return;
        case SocketIoPacketType::ConnectError:
            if (joined) return;
            output_.EndTransport();
            Fail(ConnectErrorReason(packet));
            return;
        case SocketIoPacketType::Disconnect:
            output_.EndTransport();
            Fail("io server disconnect");
            return;
        case SocketIoPacketType::Event:
            if (joined) output_.ReportEvent(std::string(packet.EventName()), WriteJson(packet.EventArguments()));
            return;
        case SocketIoPacketType::BinaryEvent:
            LogWarning("Socket.IO: dropped an event with binary attachments: " + std::string(packet.EventName()));
            return;
        case SocketIoPacketType::Ack:
        case SocketIoPacketType::BinaryAck: return;  // this client never asks for acknowledgements
    }
}

void SocketIoSession::OnJoined() {
    phase_ = Phase::Connected;
    // Waiting emits go out in the order they were made, and before the owner hears of the
    // connection, so anything it emits in answer to that report follows them.
    while (!waitingEmits_.empty()) {
        output_.SendFrame(std::move(waitingEmits_.front()));
        waitingEmits_.pop_front();
    }
    output_.ReportConnected();
}

void SocketIoSession::OnTransportEnded(std::string_view reason) { Fail(std::string(reason)); }

void SocketIoSession::OnTimer(TimePoint now) {
    bool joining = phase_ == Phase::Opening || phase_ == Phase::Joining;
    // Reaching the deadline exactly is enough. This check comes first, so when both deadlines have
    // passed during the join the reason is "timeout".
    if (joining && now >= connectDeadline_) {
        output_.EndTransport();
        Fail("timeout");
        return;
    }
    // Empty until the open packet arrives, so an Idle session has nothing to expire here.
    if (phase_ != Phase::Ended && silenceDeadline_ && now >= *silenceDeadline_) {
        output_.EndTransport();
        Fail("ping timeout");
    }
}

void SocketIoSession::Emit(std::string frame) {
    if (phase_ == Phase::Connected) {
        output_.SendFrame(std::move(frame));
        return;
    }
    // Covers Idle as well: emits made before Begin are kept.
    if (phase_ != Phase::Ended) waitingEmits_.push_back(std::move(frame));
}

void SocketIoSession::Close() {
    if (phase_ == Phase::Ended) return;
    if (phase_ == Phase::Connected) output_.SendFrame(MessageFrame(Packet::Disconnect()));
    // Ended is set before the transport is told to end, so when that end comes back through
    // OnTransportEnded, Fail returns early and reports nothing.
    phase_ = Phase::Ended;
    waitingEmits_.clear();
    output_.EndTransport();
}

void SocketIoSession::Fail(std::string reason) {
    if (phase_ == Phase::Ended) return;
    // Read before phase_ is overwritten, as it chooses the report. The phase changes before the
    // report goes out, so an owner that calls Emit or Close from inside it finds the session
    // already ended.
    bool wasJoined = phase_ == Phase::Connected;
    phase_ = Phase::Ended;
    waitingEmits_.clear();
    if (wasJoined) {
        output_.ReportDisconnected(std::move(reason));
    } else {
        output_.ReportConnectFailed(std::move(reason));
    }
}

std::optional<SocketIoSession::TimePoint> SocketIoSession::NextDeadline() const {
    if (phase_ == Phase::Idle || phase_ == Phase::Ended) return std::nullopt;
    if (phase_ == Phase::Connected) return silenceDeadline_;
    // Still joining: the earlier deadline wins. With the connect deadline at t = 4 s and silence
    // at t = 46 s this gives 4 s; once connected, only the silence deadline counts.
    return silenceDeadline_ ? std::min(connectDeadline_, *silenceDeadline_) : connectDeadline_;
}

}  // namespace platform
