#include "server/game/WebSocketLink.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>

#include "server/net/UpgradedConnection.h"

namespace server::game {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

struct WebSocketLink::Impl {
    websocket::stream<beast::tcp_stream> socket;
    beast::flat_buffer readBuffer;
    std::deque<SharedPacket> outbox;
    std::size_t queuedBytes = 0;
    FrameReceiver* receiver = nullptr;
    bool isWriting = false;
    bool isClosing = false;
    bool isFinished = false;

    explicit Impl(tcp::socket&& raw) : socket(std::move(raw)) {}
};

namespace {

using UpgradeRequest = http::request<http::string_body>;

// The listener's socket, moved to the game loop's context: one thread then owns the connection and the
// game, and no frame crosses threads.
struct Rehomed {
    tcp::socket socket;
    UpgradeRequest upgradeRequest;
    net::HttpRequest request;
};

void WriteRefusal(std::shared_ptr<Rehomed> connection, const net::HttpResponse& refusal) {
    auto response = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(refusal.status), 11);
    response->set(http::field::server, "quilla-server");
    response->set(http::field::content_type, refusal.contentType);
    response->keep_alive(false);
    response->body() = refusal.body;
    response->prepare_payload();
    http::async_write(connection->socket, *response, [connection, response](beast::error_code, std::size_t) {
        beast::error_code ignored;
        connection->socket.shutdown(tcp::socket::shutdown_both, ignored);
        connection->socket.close(ignored);
    });
}

void AnswerHandshake(std::shared_ptr<Rehomed> connection, std::size_t maxMessageBytes, const WebSocketLink::Opened& onOpen) {
    auto impl = std::make_unique<WebSocketLink::Impl>(std::move(connection->socket));
    auto& socket = impl->socket;
    auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.handshake_timeout = std::chrono::seconds(10);
    socket.set_option(timeouts);
    socket.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& response) { response.set(http::field::server, "quilla-server"); }));
    socket.read_message_max(maxMessageBytes);
    socket.auto_fragment(false);
    auto link = std::make_shared<WebSocketLink>(std::move(impl));
    socket.async_accept(connection->upgradeRequest, [link, connection, onOpen](beast::error_code error) {
        if (error) return;
        onOpen(link, connection->request);
    });
}

}  // namespace

void WebSocketLink::TakeOver(std::unique_ptr<net::UpgradedConnection> connection, asio::io_context& context,
                             std::size_t maxMessageBytes, Check check, Opened onOpen) {
    beast::error_code error;
    auto& listened = connection->stream.socket();
    const auto protocol = listened.local_endpoint(error).protocol();
    if (error) return;
    const auto handle = listened.release(error);
    if (error) return;
    auto rehomed = std::make_shared<Rehomed>(Rehomed{tcp::socket(context), std::move(connection->upgradeRequest), std::move(connection->request)});
    rehomed->socket.assign(protocol, handle, error);
    if (error) return;
    asio::post(context, [rehomed, maxMessageBytes, check = std::move(check), onOpen = std::move(onOpen)] {
        if (auto refusal = check(rehomed->request)) {
            WriteRefusal(rehomed, *refusal);
            return;
        }
        AnswerHandshake(rehomed, maxMessageBytes, onOpen);
    });
}

WebSocketLink::WebSocketLink(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebSocketLink::~WebSocketLink() = default;

void WebSocketLink::SetReceiver(FrameReceiver* receiver) {
    const bool isFirst = impl_->receiver == nullptr && receiver != nullptr && !impl_->isFinished;
    impl_->receiver = receiver;
    // Reading starts once somebody listens, so no frame arrives before the session is ready for it.
    if (isFirst && !impl_->isClosing) ReadNext();
}

void WebSocketLink::ReadNext() {
    impl_->socket.async_read(impl_->readBuffer, [self = shared_from_this()](beast::error_code error, std::size_t) {
        Impl& impl = *self->impl_;
        if (error) {
            self->Finish();
            return;
        }
        const auto data = impl.readBuffer.cdata();
        const std::string_view text(static_cast<const char*>(data.data()), data.size());
        if (impl.receiver) impl.receiver->OnFrame(*self, text, !impl.socket.got_text());
        impl.readBuffer.consume(impl.readBuffer.size());
        if (!impl.isFinished) self->ReadNext();
    });
}

void WebSocketLink::SendFrame(SharedPacket frame) {
    if (impl_->isFinished || impl_->isClosing) return;
    impl_->queuedBytes += frame->size();
    impl_->outbox.push_back(std::move(frame));
    if (!impl_->isWriting) WriteNext();
}

void WebSocketLink::WriteNext() {
    Impl& impl = *impl_;
    if (impl.outbox.empty()) {
        impl.isWriting = false;
        if (impl.isClosing && !impl.isFinished) {
            impl.socket.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) { self->Finish(); });
        }
        return;
    }
    impl.isWriting = true;
    impl.socket.text(true);
    const SharedPacket& front = impl.outbox.front();
    impl.socket.async_write(asio::buffer(*front), [self = shared_from_this()](beast::error_code error, std::size_t) {
        Impl& done = *self->impl_;
        // A link that ended meanwhile has dropped its queue already.
        if (done.isFinished) return;
        done.queuedBytes -= done.outbox.front()->size();
        done.outbox.pop_front();
        if (error) {
            done.isWriting = false;
            self->Finish();
            return;
        }
        self->WriteNext();
    });
}

void WebSocketLink::CloseLink() {
    if (impl_->isClosing || impl_->isFinished) return;
    impl_->isClosing = true;
    if (!impl_->isWriting) WriteNext();
}

std::size_t WebSocketLink::QueuedBytes() const { return impl_->queuedBytes; }

void WebSocketLink::Finish() {
    Impl& impl = *impl_;
    if (impl.isFinished) return;
    impl.isFinished = true;
    impl.outbox.clear();
    impl.queuedBytes = 0;
    beast::error_code ignored;
    beast::get_lowest_layer(impl.socket).socket().close(ignored);
    if (FrameReceiver* receiver = std::exchange(impl.receiver, nullptr)) receiver->OnLinkClosed(*this);
}

}  // namespace server::game
