#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server::game {

// Threads for the store work of the game (token checks, balances, fees and prizes), which blocks on
// SQLite and on the money writer's disk flush and so must never run on the game loop. Several threads let
// the money writer commit the fees of many starting tables in one flush. With no threads, jobs run at
// once on the caller's thread (tests that want every step in order).
class StoreWorkers {
public:
    explicit StoreWorkers(int threads);
    ~StoreWorkers();
    StoreWorkers(const StoreWorkers&) = delete;
    StoreWorkers& operator=(const StoreWorkers&) = delete;

    void Run(std::function<void()> job);
    // Runs what is queued, then joins; later jobs run at once on the caller's thread. Idempotent.
    void Stop();

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace server::game
