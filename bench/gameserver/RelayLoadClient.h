#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace server::bench {

struct RelayLoadOptions {
    // The relay's loopback ports: table t (connections 4t to 4t+3) goes to ports[t % ports.size()], so a
    // relay of several processes, each holding whole tables, gets every table on one of them.
    std::vector<std::uint16_t> ports;
    // One per connection: the session token sent in the connect payload and the user id the reports use.
    std::vector<std::string> tokens;
    std::vector<std::string> userIds;
    std::string roomId = "classic-4-10";
    int threads = 6;
    std::chrono::seconds deadline{300};
};

struct RelayLoadResult {
    bool isComplete = false;
    std::string failure;
    std::size_t connections = 0;
    std::size_t finishedConnections = 0;
    double playSeconds = 0;
    std::uint64_t eventsSent = 0;
    std::uint64_t eventsReceived = 0;
    // Turns each table played, as its reports counted them.
    double turnsPerMatch = 0;
    double p50Microseconds = 0;
    double p99Microseconds = 0;
    std::size_t latencySamples = 0;
    // The stretch of play at full load: from when 90% of the connections have seen their match start until
    // 10% have seen theirs end. Over the whole play the last matches, played by ever fewer tables, stretch
    // the time while the relay idles; here every table still plays. Both 0 when the first matches ended
    // before nine in ten had begun.
    double fullLoadSeconds = 0;
    std::uint64_t fullLoadEvents = 0;

    double EventsPerSecond() const {
        return playSeconds > 0 ? static_cast<double>(eventsSent + eventsReceived) / playSeconds : 0;
    }
    double FullLoadEventsPerSecond() const {
        return fullLoadSeconds > 0 ? static_cast<double>(fullLoadEvents) / fullLoadSeconds : 0;
    }
};

// Scripted players for the game server benchmark: every connection joins a four-player room, and on each
// report that names it rolls and moves the first token that may move, as fast as the server answers, until
// a report names a winner. The relay latency is the time from a player's roll or move leaving until the
// other players of its table receive it. Loopback only, bounded in connections and time.
class RelayLoadClient {
public:
    // On the caller's thread: `atPlayStart` once every connection is in, just before the first join;
    // `whilePlaying` from then until the last match ends, every 50 ms (the benchmark samples the server's
    // memory and processor time there); `atFullLoad` and `afterFullLoad` as the stretch of full load
    // begins and ends (within those 50 ms), where the figures of that stretch are read too.
    struct Hooks {
        std::function<void()> atPlayStart;
        std::function<void()> whilePlaying;
        std::function<void()> atFullLoad;
        std::function<void()> afterFullLoad;
    };
    static RelayLoadResult Run(const RelayLoadOptions& options, const Hooks& hooks);
};

}  // namespace server::bench
