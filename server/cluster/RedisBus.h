#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/cluster/ClusterBus.h"

namespace server::cluster {

// Where a Redis server listens: "HOST:PORT", or the path of its Unix socket.
struct RedisAddress {
    std::string host;
    int port = 0;
    std::string socketPath;

    // Nothing when the text is neither.
    static std::optional<RedisAddress> Parse(const std::string& text);
    std::string Describe() const;
};

// The bus on a Redis server, through two connections of its own threads: one sends the commands of the
// game loop in pipelined batches, one holds the subscriptions. Either reconnects by itself when Redis goes
// away; meanwhile commands fail (answered as if nothing were there) and messages are lost.
class RedisBus final : public ClusterBus {
public:
    RedisBus(RedisAddress address, Poster post);
    ~RedisBus() override;
    RedisBus(const RedisBus&) = delete;
    RedisBus& operator=(const RedisBus&) = delete;

    void Put(const std::string& key, const std::string& value, Milliseconds lifetime) override;
    void Get(const std::string& key, ValueDone done) override;
    void GetPrefixed(const std::string& prefix, ValuesDone done) override;
    void Claim(const std::string& key, const std::string& value, Milliseconds lifetime, ClaimDone done) override;
    void Release(const std::string& key, const std::string& value) override;
    void Swap(const std::string& key, const std::string& expected, const std::string& value, Milliseconds lifetime,
              ClaimDone done) override;
    void Publish(const std::string& channel, const std::string& message) override;
    void Subscribe(const std::string& channel, Listener listener) override;
    void Start() override;
    void Stop() override;
    std::optional<std::chrono::steady_clock::time_point> ConnectedSince() const override;

private:
    struct Reply;
    struct Command {
        std::vector<std::string> arguments;
        // Runs on the command thread with the reply, or with null when the command failed.
        std::function<void(const Reply*)> answer;
    };

    void Enqueue(Command command);
    void CommandLoop();
    void SubscriberLoop();
    void FailAll(std::deque<Command>& commands);

    RedisAddress address_;
    Poster post_;
    std::vector<std::pair<std::string, Listener>> listeners_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Command> queue_;
    std::atomic<bool> stopping_{false};
    // Nanoseconds of the steady clock at each connection's last connect; 0 while it is down.
    std::atomic<std::int64_t> commandsSince_{0};
    std::atomic<std::int64_t> subscriptionsSince_{0};
    std::thread commandThread_;
    std::thread subscriberThread_;
};

}  // namespace server::cluster
