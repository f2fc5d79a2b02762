#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/net/AccessRecord.h"
#include "server/net/HttpRequest.h"
#include "server/net/HttpResponse.h"
#include "server/net/TrustedProxies.h"

namespace server::net {

struct HttpServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;  // 0 picks a free port; Port() tells which
    std::size_t maxBodyBytes = 10 * 1024 * 1024;
    int threads = 4;
    std::chrono::seconds idleTimeout{30};
    // The proxies whose X-Forwarded-For names the client (the requests' clientAddress and the access log).
    TrustedProxies trustedProxies;
    // Receives the listener's own events: the descriptor limit reached, accepting again. Null: none.
    std::function<void(const std::string& line)> eventLog;
};

struct UpgradedConnection;
// Takes over a connection that asked for a WebSocket upgrade (see UpgradedConnection.h).
using UpgradeHandler = std::function<void(std::unique_ptr<UpgradedConnection>)>;

// Answers a request, now or later and from any thread, exactly once.
using Responder = std::function<void(HttpResponse)>;
// Handlers may block (SQLite) or keep the responder for later (long-polling).
using AsyncHandler = std::function<void(HttpRequest, Responder)>;
// Receives every answered request, on the connection's thread; it must not block.
using AccessLog = std::function<void(const AccessRecord& record)>;

// An HTTP/1.1 listener with keep-alive, a request size limit (413 past it) and a pool of threads. At the
// descriptor limit it stops accepting until a connection closes (or a growing pause has passed), so the
// waiting connections queue instead of spinning a thread. The transport (Boost.Beast) stays inside the
// implementation file.
class HttpServer {
public:
    HttpServer(HttpServerOptions options, AsyncHandler handler, AccessLog accessLog);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Upgrade requests go to this handler instead of the request handler; set it before Start().
    void OnUpgrade(UpgradeHandler handler);
    // Binds and listens without serving yet, so that the port is known before the first request; the error
    // text when the address cannot be used.
    [[nodiscard]] std::optional<std::string> Listen();
    // Listens (unless done) and starts the threads; the error text when the address cannot be used.
    [[nodiscard]] std::optional<std::string> Start();
    std::uint16_t Port() const;
    // Closes the listener and lets the running handlers finish; idempotent.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server::net
