#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace server::cluster {

// What the game-server nodes share: keys with an optional lifetime (leases), a claim that only one node
// wins, and channels. Every answer comes back through the poster the bus was made with (the game loop),
// never on the caller's stack, and a bus that cannot reach its store answers as if nothing were there:
// no value, no claim won, a message lost.
class ClusterBus {
public:
    using Milliseconds = std::chrono::milliseconds;
    using Poster = std::function<void(std::function<void()>)>;
    using ValueDone = std::function<void(std::optional<std::string>)>;
    using ValuesDone = std::function<void(std::map<std::string, std::string>)>;
    using ClaimDone = std::function<void(bool)>;
    using Listener = std::function<void(const std::string& message)>;

    virtual ~ClusterBus() = default;

    // Sets the key; a zero lifetime keeps it until deleted.
    virtual void Put(const std::string& key, const std::string& value, Milliseconds lifetime) = 0;
    virtual void Get(const std::string& key, ValueDone done) = 0;
    // Every key that starts with the prefix, with its value.
    virtual void GetPrefixed(const std::string& prefix, ValuesDone done) = 0;
    // Sets the key only when it is absent; `done` hears whether this call set it.
    virtual void Claim(const std::string& key, const std::string& value, Milliseconds lifetime, ClaimDone done) = 0;
    // Deletes the key only while it still holds `value`, so a node never drops what another set since.
    virtual void Release(const std::string& key, const std::string& value) = 0;
    // Sets the key to `value` only while it still holds `expected` (a count read, then changed, by one node
    // at a time); `done` hears whether this call set it.
    virtual void Swap(const std::string& key, const std::string& expected, const std::string& value,
                      Milliseconds lifetime, ClaimDone done) = 0;
    virtual void Publish(const std::string& channel, const std::string& message) = 0;
    // Before Start; the listener runs through the poster.
    virtual void Subscribe(const std::string& channel, Listener listener) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Since when the bus has reached its store without a break (commands and subscriptions both); nothing
    // while it does not. A node judges another's leases only after holding its own connection a lease long.
    virtual std::optional<std::chrono::steady_clock::time_point> ConnectedSince() const = 0;
};

}  // namespace server::cluster
