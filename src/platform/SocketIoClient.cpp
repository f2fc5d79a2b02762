/*
 * Joins the game's handlers to a worker that does the network side. Open parses the address and
 * gives the worker a callback that posts each notice to the main-thread queue; Deliver later runs
 * there, checks the state, changes it and calls the matching handler. Emit and Close go the other
 * way, straight to the worker. The state lives in the shared Handlers block, which queued jobs
 * keep alive after the client is gone.
 */
#include "platform/SocketIoClient.h"

#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/SocketIoWorker.h"
#include "socketio/EngineIoPacket.h"
#include "socketio/SocketIoPacket.h"

namespace platform {

namespace {

// A handler is copied before it runs: it may replace itself, or destroy the client, while it runs.
template <typename Handler, typename... Args>
void Call(const Handler& handler, Args&&... arguments) {
    Handler running = handler;
    if (running) running(std::forward<Args>(arguments)...);
}

}  // namespace

SocketIoClient::SocketIoClient(Scheduler& scheduler, SocketIoOptions options)
    : queue_(scheduler.Queue()), options_(std::move(options)), handlers_(std::make_shared<Handlers>()) {}

SocketIoClient::~SocketIoClient() {
    // Cleared first, so notices already queued, or posted while the worker shuts down, reach no
    // handler.
    handlers_->alive = false;
    worker_.reset();
}

std::string SocketIoClient::Open() {
    // A client opens once: a closed one, or one whose address was refused, stays Closed and is
    // refused here as well.
    if (handlers_->state != State::Idle) return "the connection was opened before";
    SocketIoAddressResult address = SocketIoAddress::Parse(options_.address);
    if (!address.ok()) {
        handlers_->state = State::Closed;
        return address.error;
    }
    SocketIoSession::Settings settings;
    settings.auth = options_.auth;
    // Converted to whole milliseconds, dropping any fraction: 4.0 becomes 4000.
    settings.connectTimeout = std::chrono::milliseconds(static_cast<long long>(options_.connectTimeoutSeconds * 1000));
    // Captures the two shared pointers rather than this, because the posted job may run after the
    // client is destroyed.
    auto deliver = [queue = queue_, handlers = handlers_](SocketIoNotice notice) {
        queue->Post([handlers, notice = std::move(notice)]() mutable { Deliver(*handlers, std::move(notice)); });
    };
    worker_ = std::make_unique<SocketIoWorker>(std::move(settings), std::move(deliver));
    handlers_->state = State::Connecting;
    worker_->Start(*address.address);
    return "";
}

bool SocketIoClient::Emit(const std::string& event, const Json& argument) {
    State state = handlers_->state;
    // This also guards worker_, which is null until Open succeeds.
    if (state != State::Connecting && state != State::Connected) {
        LogDebug("Socket.IO: dropped \"" + event + "\" on a connection that is over");
        return false;
    }
    const auto packet = socketio::SocketIoPacket<Json>::Event(event, argument);
    worker_->Emit(socketio::EngineIoPacket::Encode(socketio::EngineIoPacketType::Message, packet.Encode()));
    return true;
}

void SocketIoClient::Close() {
    // Closed is set before anything else, so a Disconnected notice still in the queue fails the
    // check in Deliver and onDisconnect is not called twice.
    State state = std::exchange(handlers_->state, State::Closed);
    if (state == State::Connecting || state == State::Connected) worker_->Close();
    // Closing while still connecting calls no handler.
    if (state != State::Connected) return;
    // Nothing of this client is touched after the handler: it may destroy the client.
    Call(handlers_->onDisconnect, std::string("io client disconnect"));
}

void SocketIoClient::Deliver(Handlers& handlers, SocketIoNotice notice) {
    if (!handlers.alive) return;
    switch (notice.kind) {
        case SocketIoNotice::Kind::Connected:
            // A connect that was queued before Close was called is dropped here.
            if (handlers.state != State::Connecting) return;
            handlers.state = State::Connected;
            Call(handlers.onConnect);
            return;
        case SocketIoNotice::Kind::Event: {
            if (handlers.state != State::Connected) return;
            auto found = handlers.events.find(notice.name);
            if (found == handlers.events.end()) return;
            Call(found->second, notice.text);
            return;
        }
        case SocketIoNotice::Kind::ConnectFailed:
            if (handlers.state != State::Connecting) return;
            handlers.state = State::Closed;
            Call(handlers.onError, notice.text);
            return;
        case SocketIoNotice::Kind::Disconnected:
            if (handlers.state != State::Connected) return;
            handlers.state = State::Closed;
            Call(handlers.onDisconnect, notice.text);
            return;
    }
}

}  // namespace platform
