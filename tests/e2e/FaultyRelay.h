#pragma once

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>

// A TCP relay on loopback between a game client and the game server that behaves like a bad mobile
// network: every chunk waits a random 0 to `maxDelayMs` (order kept in each direction), and at random
// moments, `minDropGapMs` to `maxDropGapMs` apart, every connection through it is cut at once, whatever is
// still on its way is lost. Runs on a thread of its own until it goes; traffic only on 127.0.0.1.
class FaultyRelay {
public:
    struct Options {
        int maxDelayMs = 500;
        int minDropGapMs = 1500;
        int maxDropGapMs = 4000;
        std::uint32_t seed = 7;
    };

    FaultyRelay(std::uint16_t targetPort, Options options);
    ~FaultyRelay();
    FaultyRelay(const FaultyRelay&) = delete;
    FaultyRelay& operator=(const FaultyRelay&) = delete;

    // The port clients connect to; 0 when the relay could not listen.
    std::uint16_t Port() const { return port_; }
    // Cuts made so far, counting only those that found a connection to cut.
    int Drops() const { return drops_.load(); }
    int Connections() const { return connections_.load(); }

private:
    void Run();

    std::uint16_t targetPort_;
    Options options_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> drops_{0};
    std::atomic<int> connections_{0};
    std::thread thread_;
};
