#pragma once

#include "platform/Scheduler.h"
#include "platform/SocketIoConnection.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Stands in for the game server behind the clients a SocketController makes: it records every client made
// and every event emitted (with the virtual time), and lets a test connect, drop, refuse or speak through
// the newest client. Handlers run when the test calls, on the test's (main) thread, as the real client's do.
class FakeGameServer {
public:
    class Client final : public platform::SocketIoConnection {
    public:
        Client(FakeGameServer& server, platform::SocketIoOptions options)
            : server_(server), options_(std::move(options)) {}
        ~Client() override {
            if (server_.newest_ == this) server_.newest_ = nullptr;
        }

        void OnConnect(std::function<void()> handler) override { onConnect_ = std::move(handler); }
        void OnDisconnect(ReasonHandler handler) override { onDisconnect_ = std::move(handler); }
        void OnError(ReasonHandler handler) override { onError_ = std::move(handler); }
        void On(const std::string& event, EventHandler handler) override {
            events_.emplace_back(event, std::move(handler));
        }
        std::string Open() override {
            opened_ = true;
            return "";
        }
        bool Emit(const std::string& event, const platform::Json& argument) override {
            if (!opened_ || closed_) return false;
            server_.emitted.push_back(server_.Stamp() + event + " " + platform::WriteJson(argument));
            return true;
        }
        void Close() override {
            bool wasConnected = std::exchange(connected_, false);
            closed_ = true;
            if (wasConnected && onDisconnect_) onDisconnect_("io client disconnect");
        }
        bool IsConnected() const override { return connected_; }

        void Connect() {
            connected_ = true;
            if (onConnect_) onConnect_();
        }
        void Drop() {
            connected_ = false;
            closed_ = true;
            if (onDisconnect_) onDisconnect_("transport close");
        }
        void Refuse() {
            closed_ = true;
            if (onError_) onError_("timeout");
        }
        // False when the client has no handler for the event.
        bool Send(const std::string& event, const std::string& arguments) {
            for (auto& [name, handler] : events_) {
                if (name == event) {
                    handler(arguments);
                    return true;
                }
            }
            return false;
        }
        const platform::SocketIoOptions& Options() const { return options_; }

    private:
        FakeGameServer& server_;
        platform::SocketIoOptions options_;
        std::function<void()> onConnect_;
        ReasonHandler onDisconnect_;
        ReasonHandler onError_;
        std::vector<std::pair<std::string, EventHandler>> events_;
        bool opened_ = false;
        bool connected_ = false;
        bool closed_ = false;
    };

    explicit FakeGameServer(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

    std::function<std::unique_ptr<platform::SocketIoConnection>(const platform::SocketIoOptions&)> Factory() {
        return [this](const platform::SocketIoOptions& options) {
            auto client = std::make_unique<Client>(*this, options);
            newest_ = client.get();
            clientsMade.push_back(scheduler_.NowSeconds());
            return client;
        };
    }
    // The client made last, while it lives.
    Client* Newest() const { return newest_; }

    // "1.2 " for an event at 1.2 s of virtual time.
    std::string Stamp() const {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f ", scheduler_.NowSeconds());
        return text;
    }

    std::vector<double> clientsMade;
    std::vector<std::string> emitted;

private:
    platform::Scheduler& scheduler_;
    Client* newest_ = nullptr;
};
