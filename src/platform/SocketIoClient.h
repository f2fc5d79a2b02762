#pragma once

#include "platform/MainThreadQueue.h"
#include "platform/SocketIoConnection.h"

#include <map>
#include <memory>
#include <string>

namespace platform {

class Scheduler;
class SocketIoWorker;
struct SocketIoNotice;

// The game's Socket.IO client: Socket.IO 5 over an Engine.IO 4 WebSocket, on a network thread of its own
// (see SocketIoWorker). Whatever that thread learns reaches the handlers only as jobs on the scheduler's
// main-thread queue, so handlers run on the main thread, in the order the server sent. The client's state as
// the game sees it changes only on the main thread as well: IsConnected turns true when the connect
// handler runs and false when a disconnect is handled or Close is called.
class SocketIoClient final : public SocketIoConnection {
public:
    SocketIoClient(Scheduler& scheduler, SocketIoOptions options);
    ~SocketIoClient() override;
    SocketIoClient(const SocketIoClient&) = delete;
    SocketIoClient& operator=(const SocketIoClient&) = delete;

    void OnConnect(std::function<void()> handler) override { handlers_->onConnect = std::move(handler); }
    void OnDisconnect(ReasonHandler handler) override { handlers_->onDisconnect = std::move(handler); }
    void OnError(ReasonHandler handler) override { handlers_->onError = std::move(handler); }
    void On(const std::string& event, EventHandler handler) override { handlers_->events[event] = std::move(handler); }

    [[nodiscard]] std::string Open() override;
    bool Emit(const std::string& event, const Json& argument) override;
    void Close() override;
    bool IsConnected() const override { return handlers_->state == State::Connected; }

private:
    enum class State { Idle, Connecting, Connected, Closed };

    // Main thread only. Queued deliveries share it, so a client destroyed by one of its own handlers
    // leaves the running handler intact and the deliveries still queued find `alive` false.
    struct Handlers {
        bool alive = true;
        State state = State::Idle;
        std::function<void()> onConnect;
        ReasonHandler onDisconnect;
        ReasonHandler onError;
        std::map<std::string, EventHandler, std::less<>> events;
    };

    static void Deliver(Handlers& handlers, SocketIoNotice notice);

    std::shared_ptr<MainThreadQueue> queue_;
    SocketIoOptions options_;
    std::shared_ptr<Handlers> handlers_;
    std::unique_ptr<SocketIoWorker> worker_;
};

}  // namespace platform
