#pragma once

#include <memory>
#include <thread>

#include "server/game/GameLoop.h"

namespace server::game {

// The game loop on an Asio io_context run by one thread of its own, apart from the listener's threads that
// read and write the connections.
class AsioGameLoop final : public GameLoop {
public:
    AsioGameLoop();
    ~AsioGameLoop() override;
    AsioGameLoop(const AsioGameLoop&) = delete;
    AsioGameLoop& operator=(const AsioGameLoop&) = delete;

    void StartThread();
    // Lets the thread finish the work in hand and joins it; idempotent.
    void StopThread();

    TimerId Schedule(Milliseconds delay, std::function<void()> work) override;
    void Cancel(TimerId timer) override;
    void Post(std::function<void()> work) override;
    std::chrono::steady_clock::time_point Now() const override { return std::chrono::steady_clock::now(); }

private:
    struct Impl;

    std::unique_ptr<Impl> impl_;
    std::thread thread_;
};

}  // namespace server::game
