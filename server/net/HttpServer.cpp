/*
 * Accepts TCP connections and hands each to an HttpSession, on a pool of threads that all run one
 * io_context. Listen binds the port, Start queues the first accept and then creates the threads,
 * and each accept handler queues the next one. When an accept fails the listener rests on a timer
 * for a growing pause, and a closing connection can end that rest early through
 * ConnectionClosedSignal. Stop ends the context, joins the threads and closes the acceptor.
 */
#include "server/net/HttpServer.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <mutex>
#include <thread>
#include <vector>

#include "server/net/ConnectionClosedSignal.h"
#include "server/net/DescriptorLimit.h"
#include "server/net/HttpSession.h"

namespace server::net {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

constexpr std::chrono::milliseconds kFirstPause{20};
constexpr std::chrono::milliseconds kLongestPause{1000};
// While the last connections drain the listener may rest and wake many times; the log says so once a minute.
constexpr std::chrono::seconds kRestLogInterval{60};

bool IsOutOfDescriptors(const boost::system::error_code& error) {
    // Covers both the process's own limit and the system-wide one.
    return error == asio::error::no_descriptors || error == boost::system::errc::too_many_files_open_in_system;
}

}  // namespace

struct HttpServer::Impl {
    HttpServerOptions options;
    // Shared with the sessions, so the settings last as long as any session that holds them.
    std::shared_ptr<HttpSessionSettings> settings;
    asio::io_context context;
    // The acceptor and its pause timer are only touched on this strand.
    asio::strand<asio::io_context::executor_type> acceptStrand{context.get_executor()};
    tcp::acceptor acceptor{acceptStrand};
    asio::steady_timer pause{acceptStrand};
    std::chrono::milliseconds pauseLength{0};
    // Atomic because WakeFromRest reads it from whichever thread reports a close, outside the
    // accept strand. It stays true through repeated failures until an accept succeeds.
    std::atomic<bool> isPaused{false};
    std::optional<std::chrono::steady_clock::time_point> lastRestLine;
    // True only while a logged rest has not yet been followed by its "accepting again" line.
    bool isRestLogged = false;
    std::shared_ptr<ConnectionClosedSignal> connectionClosed;
    std::uint16_t port = 0;
    bool isListening = false;
    std::vector<std::thread> threads;
    std::mutex stopMutex;
    bool running = false;

    explicit Impl(HttpServerOptions serverOptions) : options(std::move(serverOptions)), context(options.threads) {}

    std::optional<std::string> Listen();
    void Accept();
    void Rest(const boost::system::error_code& error);
    void LogRest(const boost::system::error_code& error);
    void WakeFromRest();
    void Log(const std::string& line) const;
};

std::optional<std::string> HttpServer::Impl::Listen() {
    boost::system::error_code error;
    const auto address = asio::ip::make_address(options.address, error);
    if (error) return "invalid listen address \"" + options.address + "\"";
    const tcp::endpoint endpoint(address, options.port);
    const auto where = options.address + ":" + std::to_string(options.port);
    acceptor.open(endpoint.protocol(), error);
    if (error) return "cannot open a socket for " + where + ": " + error.message();
    // Lets a restarted server bind while connections of the previous run still linger in
    // TIME_WAIT.
    acceptor.set_option(asio::socket_base::reuse_address(true), error);
    acceptor.bind(endpoint, error);
    if (error == asio::error::address_in_use)
        return "port " + std::to_string(options.port) + " on " + options.address + " is already in use";
    if (error) return "cannot bind " + where + ": " + error.message();
    acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) return "cannot listen on " + where + ": " + error.message();
    // Asked of the socket, because a configured port of 0 makes the system pick one.
    port = acceptor.local_endpoint(error).port();
    isListening = true;
    return std::nullopt;
}

void HttpServer::Impl::Accept() {
    // The new socket gets a strand of its own, so sessions run in parallel while one session's
    // handlers do not overlap. This handler itself runs on the accept strand.
    acceptor.async_accept(asio::make_strand(context), [this](boost::system::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
        // A client that gave up while queued costs nothing to skip.
        if (error == asio::error::connection_aborted) {
            Accept();
            return;
        }
        if (error) {
            Rest(error);
            return;
        }
        // Clears the rest even when it was never logged; the recovery line is written only to pair
        // with an earlier rest line.
        if (isPaused.exchange(false) && isRestLogged) {
            isRestLogged = false;
            Log("accepting connections again");
        }
        socket.set_option(tcp::no_delay(true), error);
        std::make_shared<HttpSession>(std::move(socket), settings)->Start();
        Accept();
    });
}

// Accepting again at once would fail again at once: the descriptor table (or memory) stays full until a
// connection closes, while the waiting queue keeps the listener ready and a thread spinning.
void HttpServer::Impl::Rest(const boost::system::error_code& error) {
    // Consecutive failures wait 20, 40, 80, 160, 320, 640 and then 1000 ms; a successful accept
    // brings the next failure back to 20.
    pauseLength = isPaused.exchange(true) ? std::min(pauseLength * 2, kLongestPause) : kFirstPause;
    LogRest(error);
    pause.expires_after(pauseLength);
    // The error code is ignored on purpose: a cancelled wait also lands here, which is how
    // WakeFromRest brings the next accept forward.
    pause.async_wait([this](boost::system::error_code) {
        if (acceptor.is_open()) Accept();
    });
}

void HttpServer::Impl::LogRest(const boost::system::error_code& error) {
    const auto now = std::chrono::steady_clock::now();
    // A rest within a minute of the last logged one stays silent, and so does its recovery.
    if (isRestLogged || (lastRestLine && now - *lastRestLine < kRestLogInterval)) return;
    lastRestLine = now;
    isRestLogged = true;
    if (IsOutOfDescriptors(error)) {
        Log("no file descriptor left (the limit is " + std::to_string(DescriptorLimit::Soft()) +
            " open files); new connections wait until one closes");
    } else {
        Log("cannot accept connections (" + error.message() + "); trying again shortly");
    }
}

void HttpServer::Impl::WakeFromRest() {
    if (!isPaused.load()) return;
    // Posted because the caller may be on any thread and the timer belongs to the strand. If the
    // timer has already fired, the cancel does nothing.
    asio::post(acceptStrand, [this] { pause.cancel(); });
}

void HttpServer::Impl::Log(const std::string& line) const {
    if (options.eventLog) options.eventLog("listener " + options.address + ":" + std::to_string(port) + ": " + line);
}

HttpServer::HttpServer(HttpServerOptions options, AsyncHandler handler, AccessLog accessLog)
    : impl_(std::make_unique<Impl>(std::move(options))) {
    // The callback holds a plain pointer to Impl, so it must be cut before Impl is destroyed.
    impl_->connectionClosed = std::make_shared<ConnectionClosedSignal>([impl = impl_.get()] { impl->WakeFromRest(); });
    impl_->settings = std::make_shared<HttpSessionSettings>(
        HttpSessionSettings{impl_->options.maxBodyBytes, impl_->options.idleTimeout, std::move(handler),
                            std::move(accessLog), nullptr, impl_->connectionClosed, impl_->options.trustedProxies});
}

HttpServer::~HttpServer() {
    Stop();
    // Stop returns early on a server that was never started, so the signal is cut here too; a
    // second cut changes nothing.
    impl_->connectionClosed->Cut();
}

// Changes the settings without a lock, so it belongs before Start, while no session reads them.
void HttpServer::OnUpgrade(UpgradeHandler handler) { impl_->settings->upgrade = std::move(handler); }

std::optional<std::string> HttpServer::Listen() {
    // A caller may listen first, read Port() and start later; Start then does not bind again.
    if (impl_->isListening) return std::nullopt;
    return impl_->Listen();
}

std::optional<std::string> HttpServer::Start() {
    if (auto error = Listen()) return error;
    // Queued before the threads exist, because run() returns at once when the context has no work.
    impl_->Accept();
    std::lock_guard lock(impl_->stopMutex);
    impl_->running = true;
    const int threadCount = impl_->options.threads < 1 ? 1 : impl_->options.threads;
    for (int i = 0; i < threadCount; ++i) impl_->threads.emplace_back([this] { impl_->context.run(); });
    return std::nullopt;
}

std::uint16_t HttpServer::Port() const { return impl_->port; }

void HttpServer::Stop() {
    // Holding the mutex through the joins makes a concurrent second Stop wait until the threads
    // are gone. It must not be called from one of those threads, which would join itself.
    std::lock_guard lock(impl_->stopMutex);
    if (!impl_->running) return;
    impl_->running = false;
    impl_->connectionClosed->Cut();
    impl_->context.stop();
    for (auto& thread : impl_->threads) thread.join();
    impl_->threads.clear();
    boost::system::error_code ignored;
    // Closed after the joins: no thread runs the strand any more, so the acceptor may be touched
    // from here.
    impl_->acceptor.close(ignored);
}

}  // namespace server::net
