#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An HTTP server on 127.0.0.1 and a free port, answering every GET and POST through one handler that the
// test gives, and recording what arrived. Handlers that must answer late wait on Hold, which the server
// releases when it stops, so no test ever waits longer than it asked.
class LoopbackServer {
public:
    struct Hit {
        std::string method;
        std::string path;
        std::string query;
        std::string body;
        std::string contentType;
        std::string idempotencyKey;
        std::string authorization;
    };
    // `hit` counts from 1 in arrival order.
    using Handler = std::function<void(const httplib::Request& request, httplib::Response& response, int hit)>;

    // Without keep-alive each answer frees its thread at once, and stopping never waits on an idle client.
    explicit LoopbackServer(Handler handler, bool keepAlive = false, int threads = 32) : handler_(std::move(handler)) {
        server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        server_.set_keep_alive_max_count(keepAlive ? 1000000 : 1);
        // The head and body of an answer go in separate writes; without this each waits for a delayed ACK.
        server_.set_tcp_nodelay(true);
        auto answer = [this](const httplib::Request& request, httplib::Response& response) {
            int hit = Record(request);
            handler_(request, response, hit);
        };
        server_.Get(".*", answer);
        server_.Post(".*", answer);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    ~LoopbackServer() {
        Release();
        server_.stop();
        thread_.join();
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int Port() const { return port_; }

    std::vector<Hit> Hits() const {
        std::lock_guard lock(mutex_);
        return hits_;
    }
    std::size_t HitCount() const {
        std::lock_guard lock(mutex_);
        return hits_.size();
    }

    // Waits until the server is released or the time has passed; true when released.
    bool Hold(double seconds) {
        std::unique_lock lock(mutex_);
        return released_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return isReleased_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        isReleased_ = true;
        released_.notify_all();
    }

private:
    int Record(const httplib::Request& request) {
        Hit hit{request.method,
                request.path,
                {},
                request.body,
                request.get_header_value("Content-Type"),
                request.get_header_value("Idempotency-Key"),
                request.get_header_value("Authorization")};
        for (const auto& [name, value] : request.params)
            hit.query += (hit.query.empty() ? "" : "&") + name + "=" + value;
        std::lock_guard lock(mutex_);
        hits_.push_back(std::move(hit));
        return static_cast<int>(hits_.size());
    }

    Handler handler_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool isReleased_ = false;
    std::vector<Hit> hits_;
};
