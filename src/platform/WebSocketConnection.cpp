/*
 * Runs a WebSocket client as a chain of Boost.Asio handlers on one network thread: resolve,
 * connect, handshake, then a read loop beside a queue of outgoing frames. Each step starts the
 * next from its handler, and a failed step goes to End, which reports to the listener once. Other
 * threads hand in work through Post, so State has no locks. The public class owns the thread and
 * forwards to State.
 */
#include "platform/WebSocketConnection.h"

#include "platform/Log.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>

#include <pthread.h>

namespace platform {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using ErrorCode = beast::error_code;

// This is the only file that includes Beast: its state lives here, behind the header's pointer.
struct WebSocketConnection::State {
    explicit State(Listener& owner) : listener(owner) {}

    void Resolve();
    void Connect(const tcp::resolver::results_type& endpoints);
    void Handshake();
    void Read();
    void OnRead(const ErrorCode& error);
    void Send(std::string text);
    void Flush();
    void Close();
    void Cut();
    void End(const std::string& reason, const ErrorCode& error);
    void ArmTimer(std::optional<TimePoint> due);

    Listener& listener;
    SocketIoAddress address;
    net::io_context context{1};
    tcp::resolver resolver{context};
    websocket::stream<beast::tcp_stream> socket{context};
    net::steady_timer timer{context};
    net::steady_timer closeGrace{context};
    // The time the timer is set for, or nothing when it is idle; it lets ArmTimer ignore a
    // repeated request.
    std::optional<TimePoint> armedFor;
    beast::flat_buffer readBuffer;
    // Frames in sending order. The front one stays here while it is being written, because the
    // write borrows its bytes.
    std::deque<std::string> outbox;
    bool opened = false;
    bool writing = false;
    // Closing means Close was called and no new frames are taken; closeSent means the closing
    // handshake has begun; ended means the listener is being, or has been, told.
    bool closing = false;
    bool closeSent = false;
    bool ended = false;
};

void WebSocketConnection::State::Resolve() {
    resolver.async_resolve(address.host, address.port,
                           [this](const ErrorCode& error, tcp::resolver::results_type endpoints) {
                               if (error) return End("transport error", error);
                               // Close may come too late to cancel a lookup that has just
                               // succeeded, so success has to check for it too.
                               if (closing) return End("transport close", error);
                               Connect(endpoints);
                           });
}

void WebSocketConnection::State::Connect(const tcp::resolver::results_type& endpoints) {
    beast::get_lowest_layer(socket).async_connect(endpoints, [this](const ErrorCode& error, const tcp::endpoint&) {
        if (error) return End("transport error", error);
        if (closing) return End("transport close", error);
        beast::get_lowest_layer(socket).socket().set_option(tcp::no_delay(true));
        Handshake();
    });
}

void WebSocketConnection::State::Handshake() {
    // The Socket.IO session keeps the time-outs (connect and heartbeat); the stream keeps none of its own.
    socket.set_option(
        websocket::stream_base::timeout{websocket::stream_base::none(), websocket::stream_base::none(), false});
    socket.set_option(websocket::stream_base::decorator(
        [](websocket::request_type& request) { request.set(beast::http::field::user_agent, "QuillaLudo"); }));
    socket.read_message_max(MaxFrameBytes);
    socket.text(true);
    socket.async_handshake(address.HostHeader(), address.Target(), [this](const ErrorCode& error) {
        if (error) return End("transport error", error);
        // Set before the listener is called, so that a Send made from OnOpened can go out
        // directly.
        opened = true;
        listener.OnOpened();
        if (ended) return;
        Read();
        // Frames sent before the handshake was done have only been queued; this starts them off.
        Flush();
    });
}

void WebSocketConnection::State::Read() {
    socket.async_read(readBuffer, [this](const ErrorCode& error, std::size_t) { OnRead(error); });
}

void WebSocketConnection::State::OnRead(const ErrorCode& error) {
    if (error) return End(error == websocket::error::closed ? "transport close" : "transport error", error);
    bool isText = socket.got_text();
    std::string frame = isText ? beast::buffers_to_string(readBuffer.data()) : std::string();
    // A read appends to the buffer, so without this the next frame would begin with the old one.
    readBuffer.consume(readBuffer.size());
    // The game's protocol has no binary frames; one is dropped.
    if (isText) listener.OnText(std::move(frame));
    // Reading goes on after Close, because this read is what notices the other side's answer. Text
    // may therefore still reach the listener while closing.
    if (!ended) Read();
}

void WebSocketConnection::State::Send(std::string text) {
    if (ended || closing) return;
    outbox.push_back(std::move(text));
    if (opened && !writing) Flush();
}

void WebSocketConnection::State::Flush() {
    // The stream allows one write at a time. The handler of each write calls Flush again, which
    // drains the queue in order.
    if (writing || ended) return;
    if (outbox.empty()) {
        // The closing handshake waits until the queue is empty, so frames accepted before Close go
        // out first. Its own handler does nothing: the pending read completes with the closed
        // error and ends the connection.
        if (closing && opened && !closeSent) {
            closeSent = true;
            socket.async_close(websocket::close_code::normal, [](const ErrorCode&) {});
        }
        return;
    }
    writing = true;
    // Pushing onto a deque does not move the strings already in it, so Send may add frames during
    // this write.
    socket.async_write(net::buffer(outbox.front()), [this](const ErrorCode& error, std::size_t) {
        writing = false;
        if (error) return End("transport error", error);
        outbox.pop_front();
        Flush();
    });
}

void WebSocketConnection::State::Close() {
    if (ended || closing) return;
    closing = true;
    // The grace period covers the queued frames as well as the closing handshake. When it runs
    // out, the socket is closed and the pending read fails, which leads to End.
    closeGrace.expires_after(CloseGrace);
    closeGrace.async_wait([this](const ErrorCode& error) {
        if (!error) Cut();
    });
    // Without an open stream there is no closing handshake to make; the step under way is cut
    // short and its handler reports the end.
    if (!opened) return Cut();
    Flush();
}

void WebSocketConnection::State::Cut() {
    ErrorCode ignored;
    resolver.cancel();
    beast::get_lowest_layer(socket).socket().close(ignored);
}

void WebSocketConnection::State::End(const std::string& reason, const ErrorCode& error) {
    if (ended) return;
    // Set first, because closing the socket makes the other pending operations fail too, and their
    // handlers come back here. It also makes a Send or Close from OnEnded do nothing.
    ended = true;
    if (error && error != net::error::operation_aborted) LogDebug("WebSocket ended: " + error.message());
    timer.cancel();
    closeGrace.cancel();
    Cut();
    outbox.clear();
    listener.OnEnded(reason);
}

void WebSocketConnection::State::ArmTimer(std::optional<TimePoint> due) {
    if (ended || due == armedFor) return;
    armedFor = due;
    timer.cancel();
    if (!due) return;
    timer.expires_at(*due);
    timer.async_wait([this](const ErrorCode& error) {
        if (error || ended) return;
        // Cleared before the call, so that the listener can arm the timer again from OnTimer, even
        // for the same time.
        armedFor.reset();
        listener.OnTimer();
    });
}

WebSocketConnection::WebSocketConnection(Listener& listener) : state_(std::make_unique<State>(listener)) {}

WebSocketConnection::~WebSocketConnection() {
    // Stopping comes first, since the join would otherwise wait for the connection to end by
    // itself. The join must finish before State is destroyed, as the handlers hold plain pointers
    // to it.
    Stop();
    if (thread_.joinable()) thread_.join();
}

void WebSocketConnection::Start(const SocketIoAddress& address) {
    // The thread stays joinable after its work is done, so a second Start does nothing even once
    // the connection has ended.
    if (thread_.joinable()) return;
    state_->address = address;
    // Posted before the thread starts, so that run() finds work; with none it would return at
    // once.
    net::post(state_->context, [state = state_.get()] { state->Resolve(); });
    thread_ = std::thread([state = state_.get()] {
        pthread_setname_np(pthread_self(), NetworkThreadName);
        state->context.run();
    });
}

void WebSocketConnection::Post(std::function<void()> job) { net::post(state_->context, std::move(job)); }

void WebSocketConnection::Stop() { state_->context.stop(); }

void WebSocketConnection::Send(std::string text) { state_->Send(std::move(text)); }

void WebSocketConnection::Close() { state_->Close(); }

void WebSocketConnection::ArmTimer(std::optional<TimePoint> due) { state_->ArmTimer(due); }

}  // namespace platform
