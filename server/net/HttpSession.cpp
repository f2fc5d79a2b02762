/*
 * Runs one connection as a loop of asynchronous steps: ReadRequest, OnHeader, OnRead, the handler,
 * Write, OnWrite, and back to ReadRequest. The next read starts only after an answer is written,
 * so parser_, response_ and the log fields hold one request at a time. Completion callbacks and
 * the responder hold a shared pointer to the session, which keeps it alive while work is pending.
 * Refused requests pass through Write too, but end in a close; an upgrade leaves the loop and
 * takes the stream along.
 */
#include "server/net/HttpSession.h"

#include "server/net/UpgradedConnection.h"

#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <iterator>

namespace server::net {

namespace beast = boost::beast;
namespace http = boost::beast::http;

namespace {

// Two readers that find the end of a body in different places (a proxy in front and this listener) see
// different requests on one connection, so one framing only: a Content-Length alone, or a single
// Transfer-Encoding that is exactly "chunked" with no Content-Length, in HTTP/1.1.
bool HasUnambiguousFraming(const http::request_header<>& header) {
    const auto codings = header.equal_range(http::field::transfer_encoding);
    // Without Transfer-Encoding the body is framed by Content-Length, or there is none.
    if (codings.first == codings.second) return true;
    if (std::next(codings.first) != codings.second) return false;
    // Beast gives the version as major times ten plus minor, so HTTP/1.0 is 10 and fails here.
    if (header.version() < 11 || header.count(http::field::content_length) > 0) return false;
    // The comparison is exact: "gzip, chunked" on one line and "Chunked" are both refused.
    return codings.first->value() == "chunked";
}

// A request id is logged as it came only when it is short visible ASCII (a proxy's hex or UUID); anything
// else a client sends there is left out rather than trusted to the log.
std::string LoggableRequestId(std::optional<std::string_view> id) {
    constexpr std::size_t kMaxLength = 128;
    if (!id || id->empty() || id->size() > kMaxLength) return "";
    for (const char c : *id) {
        // The range leaves out spaces and line breaks, so an id cannot split a log line. Bytes
        // above 127 fail whether char is signed (below '!') or unsigned (above '~').
        if (c < '!' || c > '~') return "";
    }
    return std::string(*id);
}

}  // namespace

HttpSession::HttpSession(boost::asio::ip::tcp::socket&& socket, std::shared_ptr<const HttpSessionSettings> settings)
    : stream_(std::move(socket)), settings_(std::move(settings)) {
    // The peer of a connection never changes: asked once here, not with a system call per request.
    beast::error_code failed;
    const auto peer = stream_.socket().remote_endpoint(failed);
    // The address then stays empty and the peer does not count as loopback.
    if (failed) return;
    peerAddress_ = peer.address().to_string();
    peerIsLoopback_ = peer.address().is_loopback();
}

HttpSession::~HttpSession() {
    beast::error_code ignored;
    // Closed before the notification, so that the descriptor is already free when the signal goes
    // out. After a hand-over the socket has moved out and this closes nothing.
    stream_.socket().close(ignored);
    if (settings_->connectionClosed) settings_->connectionClosed->Notify();
}

// Needs a shared pointer that already owns the session, so the constructor cannot do this. The
// dispatch puts the first read on the stream's executor, like the later steps.
void HttpSession::Start() {
    boost::asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadRequest(); });
}

void HttpSession::ReadRequest() {
    // A parser serves one message, so each request gets a new one. buffer_ is kept: it may already
    // hold the start of the next request.
    parser_.emplace();
    parser_->body_limit(settings_->maxBodyBytes);
    parser_->header_limit(64 * 1024);
    // One deadline for waiting, header and body together, as OnHeader does not renew it: with 30
    // seconds, a header complete after 29 leaves one second for the body.
    stream_.expires_after(settings_->idleTimeout);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnHeader(error); });
}

void HttpSession::OnHeader(beast::error_code error) {
    if (error) {
        OnRead(error);
        return;
    }
    if (!HasUnambiguousFraming(parser_->get())) {
        RefuseFraming();
        return;
    }
    // A small body has mostly arrived with its header: it is parsed from the buffer here, not by another
    // read operation queued behind the connection's strand.
    if (!parser_->is_done() && buffer_.size() > 0) {
        beast::error_code parsed;
        // Without eager the parser would not go on into the body. Only the bytes it used are
        // consumed; need_more means the body is incomplete, and async_read below fetches the rest.
        parser_->eager(true);
        buffer_.consume(parser_->put(buffer_.data(), parsed));
        if (parsed && parsed != http::error::need_more) {
            OnRead(parsed);
            return;
        }
    }
    // Also the way of a request without a body, complete as soon as its header is.
    if (parser_->is_done()) {
        OnRead(error);
        return;
    }
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnRead(error); });
}

// TakeRequest does not run for a refused request, so the log fields are set here; otherwise the
// record would show the id and client of the connection's previous request.
void HttpSession::RefuseFraming() {
    started_ = std::chrono::steady_clock::now();
    method_ = std::string(parser_->get().method_string());
    // Without a '?' find gives npos and the whole target is kept; "/a?x=1" is logged as "/a".
    path_ = std::string(parser_->get().target().substr(0, parser_->get().target().find('?')));
    // The bytes after the header are never parsed: they are read and dropped until the client is done.
    requestId_.clear();
    clientAddress_.clear();
    drainBeforeClose_ = true;
    Write(HttpResponse::JsonError(
              400, "Transfer-Encoding must be exactly \"chunked\", in HTTP/1.1 and without Content-Length"),
          false, false);
}

void HttpSession::OnRead(beast::error_code error) {
    // The client is gone or stayed idle too long: nobody to answer, so no answer and no access
    // record.
    if (error == http::error::end_of_stream || error == beast::error::timeout ||
        error == boost::asio::error::operation_aborted || error == boost::asio::error::connection_reset) {
        Close();
        return;
    }
    // Taken after the request was read, so the logged duration covers the handler but not the
    // upload.
    started_ = std::chrono::steady_clock::now();
    if (error) {
        AnswerParseError(error);
        return;
    }
    if (settings_->upgrade && boost::beast::websocket::is_upgrade(parser_->get())) {
        HandOver();
        return;
    }
    // Both flags are read before TakeRequest, which moves the message out of the parser.
    const bool keepAlive = parser_->get().keep_alive();
    const bool isHead = parser_->get().method() == http::verb::head;
    HttpRequest request = TakeRequest();
    // Shared by all copies of the responder: the first call wins and later ones are dropped, so
    // two writes never overlap on the stream.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    Responder respond = [self = shared_from_this(), keepAlive, isHead, answered](HttpResponse answer) {
        if (answered->exchange(true)) return;
        // An answer made on the connection's own strand (most are) is written at once; one from another
        // thread (a money request's writer) is queued to it.
        boost::asio::dispatch(self->stream_.get_executor(),
                              [self, keepAlive, isHead, answer = std::move(answer)]() mutable {
                                  self->Write(std::move(answer), keepAlive, isHead);
                              });
    };
    settings_->handler(std::move(request), std::move(respond));
}

// Each of these answers closes the connection, since after a parse error the start of the next
// request is unknown. The dashes stand in the log for a header that was not completed.
void HttpSession::AnswerParseError(beast::error_code error) {
    requestId_.clear();
    clientAddress_.clear();
    method_ = "-";
    path_ = "-";
    if (parser_->is_header_done()) {
        method_ = std::string(parser_->get().method_string());
        path_ = std::string(parser_->get().target().substr(0, parser_->get().target().find('?')));
    }
    if (error == http::error::body_limit) {
        // The rest of the body may still be on its way, so the close waits for the drain.
        drainBeforeClose_ = true;
        Write(HttpResponse::JsonError(413, "Request body is too large"), false, false);
    } else if (error == http::error::header_limit) {
        Write(HttpResponse::JsonError(431, "Request headers are too large"), false, false);
    } else {
        Write(HttpResponse::JsonError(400, "Malformed HTTP request"), false, false);
    }
}

HttpRequest HttpSession::TakeRequest() {
    auto message = parser_->release();
    HttpRequest request;
    request.method = std::string(message.method_string());
    const std::string_view target(message.target().data(), message.target().size());
    const auto question = target.find('?');
    request.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
    for (const auto& field : message) {
        std::string name(field.name_string());
        // The lower case is what ClientOf compares with. The cast to unsigned char is needed
        // because tolower is undefined for negative values.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        request.headers.emplace_back(std::move(name), std::string(field.value()));
    }
    request.body = std::move(message.body());
    request.peerAddress = peerAddress_;
    request.peerIsLoopback = peerIsLoopback_;
    // Must follow the loop above, which fills the headers it searches.
    request.clientAddress = settings_->trustedProxies.ClientOf(peerAddress_, request.headers);
    // Copies for LogAnswer, which runs after the request has been moved to the handler.
    clientAddress_ = request.clientAddress;
    method_ = request.method;
    path_ = request.path;
    requestId_ = LoggableRequestId(request.Header("x-request-id"));
    return request;
}

void HttpSession::HandOver() {
    // A copy, because TakeRequest empties the parser's message next.
    auto upgradeRequest = parser_->get();
    HttpRequest request = TakeRequest();
    // The read deadline must not cut off the connection under its new owner.
    stream_.expires_never();
    LogAnswer(101, 0);
    // buffer_ goes along because it may hold bytes the client sent right after the upgrade
    // request.
    settings_->upgrade(std::unique_ptr<UpgradedConnection>(
        new UpgradedConnection{std::move(request), std::move(upgradeRequest), std::move(stream_), std::move(buffer_)}));
}

// Runs on the connection's executor; the response is a member because async_write reads from it
// until OnWrite.
void HttpSession::Write(HttpResponse answer, bool keepAlive, bool isHead) {
    response_ = std::make_shared<Response>(static_cast<http::status>(answer.status), 11);
    response_->set(http::field::server, "quilla-server");
    response_->set(http::field::content_type, answer.contentType);
    response_->set(http::field::cache_control, "no-store");
    // set replaces a field of the same name, so an answer can override the defaults above, but not
    // the connection and length fields set below.
    for (const auto& [name, value] : answer.headers) response_->set(name, value);
    response_->keep_alive(keepAlive);
    // Measured before the body is moved. A HEAD answer keeps the length GET would have: for 42
    // bytes it sends Content-Length 42, no body, and logs 0.
    const std::size_t length = answer.body.size();
    if (!isHead) response_->body() = std::move(answer.body);
    response_->content_length(length);
    LogAnswer(answer.status, isHead ? 0 : length);
    const bool close = !keepAlive;
    // A fresh deadline, since the one for reading may have run out while the handler worked.
    stream_.expires_after(settings_->idleTimeout);
    http::async_write(stream_, *response_, [self = shared_from_this(), close](beast::error_code error, std::size_t) {
        self->OnWrite(close, error);
    });
}

void HttpSession::OnWrite(bool close, beast::error_code error) {
    response_.reset();
    if (!error && close && drainBeforeClose_) {
        DrainThenClose(0);
        return;
    }
    if (error || close) {
        Close();
        return;
    }
    ReadRequest();
}

void HttpSession::DrainThenClose(std::size_t drained) {
    constexpr std::size_t kMaxDrainBytes = 64 * 1024 * 1024;
    // Zero marks the first call only, as a successful read returns at least one byte. So the two
    // seconds limit the whole drain, not each read.
    if (drained == 0) {
        beast::error_code ignored;
        stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
        stream_.expires_after(std::chrono::seconds(2));
    }
    if (drained > kMaxDrainBytes) {
        Close();
        return;
    }
    stream_.async_read_some(boost::asio::buffer(scratch_),
                            [self = shared_from_this(), drained](beast::error_code error, std::size_t read) {
                                if (error) {
                                    self->Close();
                                    return;
                                }
                                self->DrainThenClose(drained + read);
                            });
}

// Called before the write starts, so a record shows the answer chosen, not that it arrived.
void HttpSession::LogAnswer(int status, std::size_t bytes) {
    if (!settings_->accessLog) return;
    settings_->accessLog(AccessRecord{method_, path_, status, std::chrono::steady_clock::now() - started_, bytes,
                                      clientAddress_.empty() ? peerAddress_ : clientAddress_, requestId_});
}

// Can run on a socket already closed: errors are ignored, and the destructor closes once more.
void HttpSession::Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
    stream_.socket().close(ignored);
}

}  // namespace server::net
