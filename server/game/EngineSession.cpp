/*
 * Carries one client's packets over whichever transport it is using. Outgoing packets pass through
 * Send, which writes to the WebSocket or queues them for a poll; incoming ones arrive by Receive
 * or OnFrame and meet in HandlePacket. An upgrade runs from BeginUpgrade through OnProbeFrame to
 * CompleteUpgrade, which moves the queue to the new link. Close can be reached from inside most of
 * these steps, so code that goes on after Send or HandlePacket has to look at closed_ again.
 */
#include "server/game/EngineSession.h"

#include <nlohmann/json.hpp>

#include "server/game/PollingPayload.h"

namespace server::game {

using socketio::EngineIoPacket;
using socketio::EngineIoPacketType;

namespace {

// Built on first use and then shared by all sessions, so a heartbeat allocates no new packet.
const SharedPacket& PingPacket() {
    static const SharedPacket packet = MakePacket("2");
    return packet;
}

const SharedPacket& ClosePacket() {
    static const SharedPacket packet = MakePacket("1");
    return packet;
}

net::HttpResponse PollingAnswer(std::string body) {
    return net::HttpResponse::Bytes(200, "text/plain; charset=UTF-8", std::move(body));
}

net::HttpResponse BadRequest() { return net::HttpResponse::Json(400, R"({"code":3,"message":"Bad request"})"); }

}  // namespace

EngineSession::EngineSession(std::string sid, EngineTransport transport, const EngineOptions& options, GameLoop& loop,
                             EngineSessionHost& host)
    : sid_(std::move(sid)),
      transport_(transport),
      options_(options),
      host_(host),
      pingTimer_(loop),
      pongTimer_(loop),
      upgradeTimer_(loop) {}

// Does something only when the session is destroyed without Close, which leaves no link and no
// held poll behind. Detaching keeps the links from calling a receiver that is gone.
EngineSession::~EngineSession() {
    Detach(webSocket_);
    Detach(probe_);
    if (pendingPoll_) (*pendingPoll_)(PollingAnswer(*ClosePacket()));
}

// The upgrades list depends on the current transport: a polling session offers "websocket", while
// one opened on a WebSocket has nothing to upgrade to and sends an empty array.
std::string EngineSession::OpenPacket() const {
    nlohmann::ordered_json open = {
        {"sid", sid_},
        {"upgrades",
         transport_ == EngineTransport::Polling ? nlohmann::json::array({"websocket"}) : nlohmann::json::array()},
        {"pingInterval", options_.pingInterval.count()},
        {"pingTimeout", options_.pingTimeout.count()},
        {"maxPayload", options_.maxPayload}};
    return EngineIoPacket::Encode(EngineIoPacketType::Open, open.dump());
}

void EngineSession::StartHeartbeat() {
    pingTimer_.Start(options_.pingInterval, [this] { SendPing(); });
}

void EngineSession::Send(SharedPacket packet) {
    if (closed_) return;
    if (transport_ == EngineTransport::WebSocket) {
        // The limit itself is still allowed: with maxQueuedBytes at 100 and 90 bytes queued, a
        // packet of 10 goes out and one of 11 closes the session.
        if (webSocket_->QueuedBytes() + packet->size() > options_.maxQueuedBytes) {
            Close("client not reading");
            return;
        }
        webSocket_->SendFrame(std::move(packet));
        return;
    }
    queuedBytes_ += packet->size();
    queue_.push_back(std::move(packet));
    // Checked before FlushPoll, so one packet larger than the limit closes the session even when a
    // poll is waiting to take it.
    if (queuedBytes_ > options_.maxQueuedBytes) {
        Close("client not reading");
        return;
    }
    FlushPoll();
}

void EngineSession::Close(std::string_view reason) {
    if (closed_) return;
    // Set before anything else, so that a Send or Close made by the host during OnSessionClosed
    // returns at once and the host hears of the end only once.
    closed_ = true;
    pingTimer_.Cancel();
    pongTimer_.Cancel();
    upgradeTimer_.Cancel();
    queue_.clear();
    if (pendingPoll_) AnswerPoll(*ClosePacket());
    // The close packet has to be queued before Detach, because CloseLink still sends what is
    // queued. Detaching before the host is told keeps OnLinkClosed from coming back here.
    if (webSocket_) webSocket_->SendFrame(ClosePacket());
    Detach(webSocket_);
    Detach(probe_);
    host_.OnSessionClosed(*this, reason);
}

void EngineSession::Poll(net::Responder respond) {
    if (closed_ || transport_ == EngineTransport::WebSocket) {
        respond(BadRequest());
        return;
    }
    if (pendingPoll_) {
        // Two polls at once is a client out of step with the protocol.
        respond(BadRequest());
        Close("overlapping polls");
        return;
    }
    pendingPoll_ = std::move(respond);
    FlushPoll();
    // A poll that reaches us after the probe was answered would be held while the client waits for it to
    // end before it switches; it ends at once.
    if (pendingPoll_ && isProbed_) AnswerPoll("6");
}

// Records take effect one by one: if the third is malformed, the first two have already been
// handled when the answer is 400. After a close packet the remaining records are dropped, yet the
// POST is still answered "ok".
void EngineSession::Receive(std::string_view body, net::Responder respond) {
    if (closed_ || transport_ == EngineTransport::WebSocket) {
        respond(BadRequest());
        return;
    }
    for (const std::string_view record : PollingPayload::Split(body)) {
        const auto packet = EngineIoPacket::Decode(record);
        if (!packet) {
            respond(BadRequest());
            Close("malformed packet");
            return;
        }
        HandlePacket(*packet);
        if (closed_) break;
    }
    respond(net::HttpResponse::Bytes(200, "text/html", "ok"));
}

void EngineSession::UseWebSocket(std::shared_ptr<FrameLink> link) {
    transport_ = EngineTransport::WebSocket;
    webSocket_ = std::move(link);
    webSocket_->SetReceiver(this);
}

void EngineSession::BeginUpgrade(std::shared_ptr<FrameLink> link) {
    // A second probe is turned away without touching the one under way. The refused link has no
    // receiver yet, so closing it calls nothing here.
    if (closed_ || transport_ != EngineTransport::Polling || probe_) {
        link->CloseLink();
        return;
    }
    probe_ = std::move(link);
    probe_->SetReceiver(this);
    isProbed_ = false;
    upgradeTimer_.Start(options_.upgradeTimeout, [this] { AbandonProbe(); });
}

// The link's address tells the probe from the session's own WebSocket; frames from any other link
// are ignored.
void EngineSession::OnFrame(FrameLink& link, std::string_view text, bool isBinary) {
    if (closed_) return;
    if (&link == probe_.get()) {
        OnProbeFrame(text);
        return;
    }
    if (&link != webSocket_.get()) return;
    if (isBinary) {
        host_.OnSessionMessage(*this, text, true);
        return;
    }
    const auto packet = EngineIoPacket::Decode(text);
    if (!packet) {
        Close("malformed packet");
        return;
    }
    HandlePacket(*packet);
}

void EngineSession::OnLinkClosed(FrameLink& link) {
    if (&link == probe_.get()) {
        upgradeTimer_.Cancel();
        probe_.reset();
        return;
    }
    if (&link != webSocket_.get()) return;
    // Dropped first so that Close does not try to send a close packet on a link that has already
    // ended.
    webSocket_.reset();
    Close("transport close");
}

void EngineSession::HandlePacket(const EngineIoPacket& packet) {
    switch (packet.type) {
        case EngineIoPacketType::Pong: OnPong(); return;
        case EngineIoPacketType::Ping:
            Send(MakePacket(EngineIoPacket::Encode(EngineIoPacketType::Pong, packet.data)));
            return;
        case EngineIoPacketType::Message: host_.OnSessionMessage(*this, packet.data, packet.isBinary); return;
        case EngineIoPacketType::Close: Close("client closed"); return;
        case EngineIoPacketType::Noop: return;
        case EngineIoPacketType::Open:
        case EngineIoPacketType::Upgrade: Close("unexpected packet"); return;
    }
}

// Sends everything queued in a single body, and does nothing unless both a poll and a packet are
// waiting. The queue and its byte count are emptied together before the answer goes out.
void EngineSession::FlushPoll() {
    if (!pendingPoll_ || queue_.empty()) return;
    std::string body = PollingPayload::Join(queue_);
    queue_.clear();
    queuedBytes_ = 0;
    AnswerPoll(std::move(body));
}

void EngineSession::AnswerPoll(std::string body) {
    // The caller must have checked that a poll is held. It is taken out before the call, so the
    // slot is already free if answering leads to another poll.
    auto respond = std::move(*pendingPoll_);
    pendingPoll_.reset();
    respond(PollingAnswer(std::move(body)));
}

// The accepted sequence is "2probe", answered by "3probe", and then "5". Anything else, such as
// "5" first or "2probe" twice, drops the probe and leaves the session on polling.
void EngineSession::OnProbeFrame(std::string_view text) {
    if (text == "2probe" && !isProbed_) {
        isProbed_ = true;
        probe_->SendFrame(MakePacket("3probe"));
        // The client pauses polling during the upgrade; a noop ends the poll it has waiting.
        if (pendingPoll_) AnswerPoll("6");
        return;
    }
    if (text == "5" && isProbed_) {
        CompleteUpgrade();
        return;
    }
    AbandonProbe();
}

void EngineSession::CompleteUpgrade() {
    upgradeTimer_.Cancel();
    webSocket_ = std::move(probe_);
    transport_ = EngineTransport::WebSocket;
    if (pendingPoll_) AnswerPoll("6");
    std::vector<SharedPacket> waiting;
    // The transport is already switched, so Send writes these to the WebSocket in their old order.
    // They are swapped out because Send may close the session, and Close clears queue_; the
    // remaining calls then do nothing.
    waiting.swap(queue_);
    queuedBytes_ = 0;
    for (auto& packet : waiting) Send(std::move(packet));
}

void EngineSession::AbandonProbe() {
    upgradeTimer_.Cancel();
    isProbed_ = false;
    Detach(probe_);
}

void EngineSession::SendPing() {
    Send(PingPacket());
    // Send may have closed the session over its queue limit, and a timer started now would escape
    // the cancelling done in Close.
    if (closed_) return;
    pongTimer_.Start(options_.pingTimeout, [this] { Close("ping timeout"); });
}

void EngineSession::OnPong() {
    // A pong nobody asked for proves nothing; the heartbeat waits for the answer to its own ping.
    if (!pongTimer_.IsPending()) return;
    pongTimer_.Cancel();
    // The next interval counts from the pong, so only one ping is ever outstanding. With an
    // interval of 25 s and a timeout of 20 s, a client that falls silent is closed 45 s after its
    // last pong.
    pingTimer_.Start(options_.pingInterval, [this] { SendPing(); });
}

void EngineSession::Detach(std::shared_ptr<FrameLink>& link) {
    if (!link) return;
    // The receiver is cleared before closing, so the session does not hear OnLinkClosed for a link
    // it gave up itself.
    link->SetReceiver(nullptr);
    link->CloseLink();
    link.reset();
}

}  // namespace server::game
