#pragma once

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>
#include <optional>

#include "server/net/ConnectionClosedSignal.h"
#include "server/net/HttpServer.h"
#include "server/net/TrustedProxies.h"

namespace server::net {

struct HttpSessionSettings {
    std::size_t maxBodyBytes = 0;
    std::chrono::seconds idleTimeout{30};
    AsyncHandler handler;
    AccessLog accessLog;
    UpgradeHandler upgrade;
    std::shared_ptr<ConnectionClosedSignal> connectionClosed;
    TrustedProxies trustedProxies;
};

// One keep-alive connection: reads a request, hands it to the handler, writes the answer, repeats.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(boost::asio::ip::tcp::socket&& socket, std::shared_ptr<const HttpSessionSettings> settings);
    // Its descriptor is free now (unless the connection was handed over): a resting listener may accept.
    ~HttpSession();
    void Start();

private:
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;

    void ReadRequest();
    // The header is checked before any byte of the body is read.
    void OnHeader(boost::beast::error_code error);
    void RefuseFraming();
    void OnRead(boost::beast::error_code error);
    void AnswerParseError(boost::beast::error_code error);
    HttpRequest TakeRequest();
    void HandOver();
    void Write(HttpResponse answer, bool keepAlive, bool isHead);
    void OnWrite(bool close, boost::beast::error_code error);
    // After refusing a request whose body is still arriving: stop sending, then read and drop what the
    // client still sends (bounded in bytes and time), so that it sees the answer instead of a reset.
    void DrainThenClose(std::size_t drained);
    void LogAnswer(int status, std::size_t bytes);
    void Close();

    boost::beast::tcp_stream stream_;
    boost::beast::flat_buffer buffer_;
    std::optional<Parser> parser_;
    std::shared_ptr<Response> response_;
    std::shared_ptr<const HttpSessionSettings> settings_;
    bool drainBeforeClose_ = false;
    std::array<char, 16 * 1024> scratch_{};
    std::string peerAddress_;
    bool peerIsLoopback_ = false;
    std::string method_;
    std::string path_;
    std::string requestId_;
    // The request's client as the log names it; empty before its headers were read (the peer, then).
    std::string clientAddress_;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace server::net
