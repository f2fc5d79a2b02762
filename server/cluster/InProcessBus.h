#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "server/cluster/ClusterBus.h"

namespace server::cluster {

// The bus in memory: the nodes of one process (tests) share one Space, each with its own poster. Keys
// expire on the steady clock like Redis keys; a message reaches every listener of its channel.
class InProcessBus final : public ClusterBus {
public:
    class Space;

    InProcessBus(std::shared_ptr<Space> space, Poster post);
    static std::shared_ptr<Space> NewSpace();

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
    std::shared_ptr<Space> space_;
    Poster post_;
    std::chrono::steady_clock::time_point startedAt_{};
    bool isStarted_ = false;
};

}  // namespace server::cluster
