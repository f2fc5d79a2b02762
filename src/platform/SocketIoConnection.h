#pragma once

#include "platform/Json.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

struct SocketIoOptions {
    std::string address;       // "http://127.0.0.1:3012/socket.io/"
    std::optional<Json> auth;  // sent with the CONNECT packet, e.g. {"token": "..."}
    double connectTimeoutSeconds = 4.0;
};

// A Socket.IO connection as game code holds it: handlers for the connect, the disconnect, errors and named
// events, then Open, Emit and Close. There is no automatic reconnection: the game decides when to make a new
// connection. Every handler runs on the main thread. A connection that was never joined ends with the error
// handler (the server refused, did not answer in time, or could not be reached); a joined one ends with
// the disconnect handler and its reason ("io server disconnect", "io client disconnect", "ping timeout",
// "transport close", "transport error"). Destroying the connection, even from inside one of its own
// handlers, calls no handler any more.
class SocketIoConnection {
public:
    using EventHandler = std::function<void(const std::string& arguments)>;  // the JSON text of the argument array
    using ReasonHandler = std::function<void(const std::string& reason)>;

    virtual ~SocketIoConnection() = default;

    virtual void OnConnect(std::function<void()> handler) = 0;
    virtual void OnDisconnect(ReasonHandler handler) = 0;
    virtual void OnError(ReasonHandler handler) = 0;
    // Events without a handler are dropped.
    virtual void On(const std::string& event, EventHandler handler) = 0;

    // Starts connecting; an error text when the connection cannot even start (a malformed address).
    [[nodiscard]] virtual std::string Open() = 0;
    // Sends the event with one argument; emits made while connecting leave once the server has accepted the
    // connection. False when the connection is over (the event is dropped).
    [[nodiscard]] virtual bool Emit(const std::string& event, const Json& argument) = 0;
    // Ends the connection; a joined one reports its disconnect, "io client disconnect", before Close returns.
    virtual void Close() = 0;
    virtual bool IsConnected() const = 0;

protected:
    SocketIoConnection() = default;
};

}  // namespace platform
