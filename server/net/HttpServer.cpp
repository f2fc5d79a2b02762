#include "server/net/HttpServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <mutex>
#include <thread>
#include <vector>

#include "server/net/HttpSession.h"

namespace server::net {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct HttpServer::Impl {
    HttpServerOptions options;
    std::shared_ptr<HttpSessionSettings> settings;
    asio::io_context context;
    tcp::acceptor acceptor{context};
    std::vector<std::thread> threads;
    std::mutex stopMutex;
    bool running = false;

    explicit Impl(HttpServerOptions serverOptions) : options(std::move(serverOptions)), context(options.threads) {}

    std::optional<std::string> Listen();
    void Accept();
};

std::optional<std::string> HttpServer::Impl::Listen() {
    boost::system::error_code error;
    const auto address = asio::ip::make_address(options.address, error);
    if (error) return "invalid listen address \"" + options.address + "\"";
    const tcp::endpoint endpoint(address, options.port);
    const auto where = options.address + ":" + std::to_string(options.port);
    acceptor.open(endpoint.protocol(), error);
    if (error) return "cannot open a socket for " + where + ": " + error.message();
    acceptor.set_option(asio::socket_base::reuse_address(true), error);
    acceptor.bind(endpoint, error);
    if (error == asio::error::address_in_use)
        return "port " + std::to_string(options.port) + " on " + options.address + " is already in use";
    if (error) return "cannot bind " + where + ": " + error.message();
    acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) return "cannot listen on " + where + ": " + error.message();
    return std::nullopt;
}

void HttpServer::Impl::Accept() {
    acceptor.async_accept(asio::make_strand(context), [this](boost::system::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
        if (!error) {
            socket.set_option(tcp::no_delay(true), error);
            std::make_shared<HttpSession>(std::move(socket), settings)->Start();
        }
        Accept();
    });
}

HttpServer::HttpServer(HttpServerOptions options, AsyncHandler handler, AccessLog accessLog)
    : impl_(std::make_unique<Impl>(std::move(options))) {
    impl_->settings = std::make_shared<HttpSessionSettings>(HttpSessionSettings{
        impl_->options.maxBodyBytes, impl_->options.idleTimeout, std::move(handler), std::move(accessLog), nullptr});
}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::OnUpgrade(UpgradeHandler handler) { impl_->settings->upgrade = std::move(handler); }

std::optional<std::string> HttpServer::Start() {
    if (auto error = impl_->Listen()) return error;
    impl_->Accept();
    std::lock_guard lock(impl_->stopMutex);
    impl_->running = true;
    const int threadCount = impl_->options.threads < 1 ? 1 : impl_->options.threads;
    for (int i = 0; i < threadCount; ++i) impl_->threads.emplace_back([this] { impl_->context.run(); });
    return std::nullopt;
}

std::uint16_t HttpServer::Port() const {
    boost::system::error_code error;
    const auto endpoint = impl_->acceptor.local_endpoint(error);
    return error ? 0 : endpoint.port();
}

void HttpServer::Stop() {
    std::lock_guard lock(impl_->stopMutex);
    if (!impl_->running) return;
    impl_->running = false;
    impl_->context.stop();
    for (auto& thread : impl_->threads) thread.join();
    impl_->threads.clear();
    boost::system::error_code ignored;
    impl_->acceptor.close(ignored);
}

}  // namespace server::net
