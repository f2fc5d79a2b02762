#include "platform/SocketIoSession.h"

#include "platform/EngineIoPacket.h"
#include "platform/Log.h"
#include "platform/SocketIoPacket.h"

#include <algorithm>

namespace platform {

namespace {

std::string ConnectErrorReason(const SocketIoPacket& packet) {
    if (packet.data && packet.data->is_string()) return packet.data->get<std::string>();
    if (auto message = packet.data ? MemberText(*packet.data, "message") : std::nullopt) return *message;
    return "connection refused";
}

std::string MessageFrame(const SocketIoPacket& packet) {
    return EngineIoPacket(EngineIoPacketType::Message, packet.Encode()).Encode();
}

}  // namespace

void SocketIoSession::Begin(TimePoint now) {
    if (phase_ != Phase::Idle) return;
    phase_ = Phase::Opening;
    connectDeadline_ = now + settings_.connectTimeout;
}

void SocketIoSession::OnFrame(std::string_view frame, TimePoint now) {
    if (phase_ == Phase::Idle || phase_ == Phase::Ended) return;
    EngineIoPacketResult decoded = EngineIoPacket::Decode(frame);
    if (!decoded.ok()) {
        LogWarning("Socket.IO: dropped a frame: " + decoded.error);
        return;
    }
    const EngineIoPacket& packet = *decoded.packet;
    if (phase_ == Phase::Opening) {
        if (packet.Type() == EngineIoPacketType::Open) OnOpenPacket(packet.Data(), now);
        return;
    }
    switch (packet.Type()) {
        case EngineIoPacketType::Ping:
            output_.SendFrame(EngineIoPacket(EngineIoPacketType::Pong, packet.Data()).Encode());
            silenceDeadline_ = now + handshake_->SilenceLimit();
            return;
        case EngineIoPacketType::Close:
            output_.EndTransport();
            Fail("transport close");
            return;
        case EngineIoPacketType::Message: OnMessage(packet.Data()); return;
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
    silenceDeadline_ = now + handshake_->SilenceLimit();
    phase_ = Phase::Joining;
    output_.SendFrame(MessageFrame(SocketIoPacket::Connect(settings_.auth)));
}

void SocketIoSession::OnMessage(std::string_view data) {
    SocketIoPacketResult decoded = SocketIoPacket::Decode(data);
    if (!decoded.ok()) {
        LogWarning("Socket.IO: dropped a packet: " + decoded.error);
        return;
    }
    if (decoded.packet->nsp != SocketIoPacket::MainNamespace) return;
    OnSocketIoPacket(*decoded.packet);
}

void SocketIoSession::OnSocketIoPacket(const SocketIoPacket& packet) {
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
            if (joined) output_.ReportEvent(packet.EventName(), packet.EventArguments());
            return;
        case SocketIoPacketType::BinaryEvent:
            LogWarning("Socket.IO: dropped an event with binary attachments: " + packet.EventName());
            return;
        case SocketIoPacketType::Ack:
        case SocketIoPacketType::BinaryAck: return;  // this client never asks for acknowledgements
    }
}

void SocketIoSession::OnJoined() {
    phase_ = Phase::Connected;
    while (!waitingEmits_.empty()) {
        output_.SendFrame(std::move(waitingEmits_.front()));
        waitingEmits_.pop_front();
    }
    output_.ReportConnected();
}

void SocketIoSession::OnTransportEnded(std::string_view reason) { Fail(std::string(reason)); }

void SocketIoSession::OnTimer(TimePoint now) {
    bool joining = phase_ == Phase::Opening || phase_ == Phase::Joining;
    if (joining && now >= connectDeadline_) {
        output_.EndTransport();
        Fail("timeout");
        return;
    }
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
    if (phase_ != Phase::Ended) waitingEmits_.push_back(std::move(frame));
}

void SocketIoSession::Close() {
    if (phase_ == Phase::Ended) return;
    if (phase_ == Phase::Connected) output_.SendFrame(MessageFrame(SocketIoPacket::Disconnect()));
    phase_ = Phase::Ended;
    waitingEmits_.clear();
    output_.EndTransport();
}

void SocketIoSession::Fail(std::string reason) {
    if (phase_ == Phase::Ended) return;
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
    return silenceDeadline_ ? std::min(connectDeadline_, *silenceDeadline_) : connectDeadline_;
}

}  // namespace platform
