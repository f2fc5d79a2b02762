#include "server/game/WebSocketLink.h"

#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <mutex>
#include <vector>

#include "server/game/WebSocketFrameReader.h"
#include "server/game/WebSocketHandshake.h"
#include "server/net/UpgradedConnection.h"

namespace server::game {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// A client that does not finish closing in this time is cut off.
constexpr std::chrono::seconds kCloseLinger{3};
// Answers to a client's pings count against this, so a ping flood cannot grow the queue without end.
constexpr std::size_t kMaxQueuedControlBytes = 64 * 1024;

struct OutFrame {
    std::uint8_t opcode = WebSocketFrameReader::kText;
    SharedPacket payload;
};

std::string HttpAnswer(const net::HttpResponse& response) {
    return "HTTP/1.1 " + std::to_string(response.status) + " Refused\r\nContent-Type: " + response.contentType +
           "\r\nContent-Length: " + std::to_string(response.body.size()) +
           "\r\nConnection: close\r\nServer: quilla-server\r\n\r\n" + response.body;
}

SharedPacket CloseStatus(std::uint16_t code) {
    return MakePacket(std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xff)});
}

}  // namespace

struct WebSocketLink::Impl {
    Impl(tcp::socket&& connection, GameLoop& gameLoop, std::size_t maxMessageBytes)
        : socket(std::move(connection)), loop(gameLoop), reader(maxMessageBytes), linger(socket.get_executor()) {}

    tcp::socket socket;
    GameLoop& loop;
    // The game loop's own.
    FrameReceiver* receiver = nullptr;
    bool isReported = false;
    // Between the loop, which queues, and the strand, which writes.
    std::mutex mutex;
    std::vector<OutFrame> outbox;
    bool isFlushPosted = false;
    bool isCloseRequested = false;
    std::atomic<std::size_t> queuedBytes{0};
    std::atomic<std::size_t> queuedControlBytes{0};
    // The strand's own.
    WebSocketFrameReader reader;
    std::array<char, 4096> chunk{};
    asio::steady_timer linger;
    std::vector<OutFrame> writing;
    std::string headers;
    std::vector<asio::const_buffer> buffers;
    std::uint16_t closeCode = static_cast<std::uint16_t>(WebSocketCloseCode::Normal);
    bool isWriting = false;
    bool isCloseSent = false;
    bool isFinished = false;
};

void WebSocketLink::TakeOver(std::unique_ptr<net::UpgradedConnection> connection, GameLoop& loop,
                             std::size_t maxMessageBytes, Check check, Opened onOpen) {
    const auto& read = connection->buffer.cdata();
    const std::string early(static_cast<const char*>(read.data()), read.size());
    auto link = std::make_shared<WebSocketLink>(
        std::make_unique<Impl>(connection->stream.release_socket(), loop, maxMessageBytes));
    link->impl_->reader.Feed(early);
    net::HttpRequest request = std::move(connection->request);
    if (auto refusal = WebSocketHandshake::Check(request)) {
        link->Answer(net::HttpResponse::JsonError(400, *refusal), std::move(onOpen), std::move(request));
        return;
    }
    loop.Post([link, check = std::move(check), onOpen = std::move(onOpen), request = std::move(request)]() mutable {
        auto refusal = check(request);
        asio::post(link->impl_->socket.get_executor(), [link, refusal = std::move(refusal), onOpen = std::move(onOpen),
                                                        request = std::move(request)]() mutable {
            link->Answer(refusal, std::move(onOpen), std::move(request));
        });
    });
}

WebSocketLink::WebSocketLink(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebSocketLink::~WebSocketLink() = default;

void WebSocketLink::Answer(const std::optional<net::HttpResponse>& refusal, Opened onOpen, net::HttpRequest request) {
    auto answer =
        std::make_shared<std::string>(refusal ? HttpAnswer(*refusal) : WebSocketHandshake::SwitchingProtocols(request));
    asio::async_write(impl_->socket, asio::buffer(*answer),
                      [self = shared_from_this(), answer, isRefused = refusal.has_value(), onOpen = std::move(onOpen),
                       request = std::move(request)](boost::system::error_code error, std::size_t) mutable {
                          if (error || isRefused) {
                              self->Finish();
                              return;
                          }
                          // Posted before any frame is read, so the loop opens the session first.
                          self->impl_->loop.Post([self, onOpen = std::move(onOpen), request = std::move(request)] {
                              onOpen(self, request);
                          });
                          self->OnBytes(0);
                      });
}

void WebSocketLink::SetReceiver(FrameReceiver* receiver) { impl_->receiver = receiver; }

void WebSocketLink::SendFrame(SharedPacket frame) { Queue(WebSocketFrameReader::kText, std::move(frame)); }

void WebSocketLink::Queue(std::uint8_t opcode, SharedPacket payload) {
    const std::size_t size = payload->size();
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->isCloseRequested) return;
        impl_->outbox.push_back(OutFrame{opcode, std::move(payload)});
        if (opcode == WebSocketFrameReader::kText) impl_->queuedBytes += size;
        if (impl_->isFlushPosted) return;
        impl_->isFlushPosted = true;
    }
    asio::post(impl_->socket.get_executor(), [self = shared_from_this()] { self->Flush(); });
}

void WebSocketLink::CloseLink() {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->isCloseRequested) return;
        impl_->isCloseRequested = true;
        impl_->isFlushPosted = true;
    }
    asio::post(impl_->socket.get_executor(), [self = shared_from_this()] {
        // A client that reads nothing never lets the last write end; it is cut off after the linger.
        self->impl_->linger.expires_after(kCloseLinger);
        self->impl_->linger.async_wait([self](boost::system::error_code error) {
            if (!error) self->Finish();
        });
        self->Flush();
    });
}

std::size_t WebSocketLink::QueuedBytes() const { return impl_->queuedBytes.load(); }

void WebSocketLink::ReadNext() {
    impl_->socket.async_read_some(asio::buffer(impl_->chunk),
                                  [self = shared_from_this()](boost::system::error_code error, std::size_t count) {
                                      if (error) {
                                          self->Finish();
                                          return;
                                      }
                                      // Once the close is sent, whatever still comes is read only to see the client's
                                      // end.
                                      if (!self->impl_->isCloseSent)
                                          self->impl_->reader.Feed(std::string_view(self->impl_->chunk.data(), count));
                                      self->OnBytes(count);
                                  });
}

void WebSocketLink::OnBytes(std::size_t) {
    Impl& impl = *impl_;
    if (impl.isFinished) return;
    while (!impl.isCloseSent) {
        WebSocketItem item = impl.reader.Next();
        switch (item.kind) {
            case WebSocketItemKind::NeedMore: ReadNext(); return;
            case WebSocketItemKind::Text:
            case WebSocketItemKind::Binary:
                impl.loop.Post(
                    [self = shared_from_this(), message = std::move(item.payload),
                     isBinary = item.kind == WebSocketItemKind::Binary] { self->Deliver(message, isBinary); });
                break;
            case WebSocketItemKind::Ping:
                impl.queuedControlBytes += item.payload.size();
                if (impl.queuedControlBytes.load() > kMaxQueuedControlBytes) {
                    Finish();
                    return;
                }
                Queue(WebSocketFrameReader::kPong, MakePacket(std::move(item.payload)));
                break;
            case WebSocketItemKind::Pong: break;
            case WebSocketItemKind::Close:
            case WebSocketItemKind::Fault:
                // A client's close is answered with a normal one; a fault names itself.
                impl.closeCode = item.kind == WebSocketItemKind::Fault
                                     ? item.code
                                     : static_cast<std::uint16_t>(WebSocketCloseCode::Normal);
                SendClose();
                return;
        }
    }
    ReadNext();
}

void WebSocketLink::Flush() {
    Impl& impl = *impl_;
    if (impl.isWriting || impl.isFinished) return;
    bool isClosing = false;
    {
        std::lock_guard lock(impl.mutex);
        impl.writing.swap(impl.outbox);
        if (impl.writing.empty()) impl.isFlushPosted = false;
        isClosing = impl.isCloseRequested;
    }
    if (impl.writing.empty()) {
        if (isClosing) SendClose();
        return;
    }
    impl.headers.clear();
    std::vector<std::size_t> headerEnds;
    for (const auto& frame : impl.writing) {
        impl.headers += WebSocketFrameReader::FrameHeader(frame.opcode, frame.payload->size());
        headerEnds.push_back(impl.headers.size());
    }
    impl.buffers.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < impl.writing.size(); ++i) {
        impl.buffers.emplace_back(impl.headers.data() + start, headerEnds[i] - start);
        impl.buffers.emplace_back(impl.writing[i].payload->data(), impl.writing[i].payload->size());
        start = headerEnds[i];
    }
    impl.isWriting = true;
    asio::async_write(
        impl.socket, impl.buffers, [self = shared_from_this()](boost::system::error_code error, std::size_t) {
            Impl& done = *self->impl_;
            done.isWriting = false;
            for (const auto& frame : done.writing) {
                (frame.opcode == WebSocketFrameReader::kText ? done.queuedBytes : done.queuedControlBytes) -=
                    frame.payload->size();
            }
            done.writing.clear();
            if (error) {
                self->Finish();
                return;
            }
            self->Flush();
        });
}

void WebSocketLink::SendClose() {
    Impl& impl = *impl_;
    if (impl.isCloseSent || impl.isFinished) return;
    {
        std::lock_guard lock(impl.mutex);
        impl.isCloseRequested = true;
    }
    if (impl.isWriting) return;
    impl.isCloseSent = true;
    auto frame = std::make_shared<std::string>(WebSocketFrameReader::FrameHeader(WebSocketFrameReader::kClose, 2) +
                                               *CloseStatus(impl.closeCode));
    asio::async_write(impl.socket, asio::buffer(*frame),
                      [self = shared_from_this(), frame](boost::system::error_code error, std::size_t) {
                          Impl& done = *self->impl_;
                          if (error) {
                              self->Finish();
                              return;
                          }
                          boost::system::error_code ignored;
                          done.socket.shutdown(tcp::socket::shutdown_send, ignored);
                          done.linger.expires_after(kCloseLinger);
                          done.linger.async_wait([self](boost::system::error_code timeout) {
                              if (!timeout) self->Finish();
                          });
                          // Whatever the client still sends is read and dropped until it closes its side.
                          self->ReadNext();
                      });
}

void WebSocketLink::Finish() {
    Impl& impl = *impl_;
    if (impl.isFinished) return;
    impl.isFinished = true;
    boost::system::error_code ignored;
    impl.linger.cancel();
    impl.socket.shutdown(tcp::socket::shutdown_both, ignored);
    impl.socket.close(ignored);
    {
        std::lock_guard lock(impl.mutex);
        impl.isCloseRequested = true;
        impl.outbox.clear();
    }
    impl.loop.Post([self = shared_from_this()] { self->ReportClosed(); });
}

void WebSocketLink::Deliver(const std::string& message, bool isBinary) {
    if (impl_->receiver) impl_->receiver->OnFrame(*this, message, isBinary);
}

void WebSocketLink::ReportClosed() {
    if (impl_->isReported) return;
    impl_->isReported = true;
    if (FrameReceiver* receiver = std::exchange(impl_->receiver, nullptr)) receiver->OnLinkClosed(*this);
}

}  // namespace server::game
