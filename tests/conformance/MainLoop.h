#pragma once

#include "platform/Scheduler.h"

#include <chrono>
#include <functional>

// The main thread of a test that talks to a real server: a scheduler on the real clock, run until a
// condition holds or a time-out passes.
struct MainLoop {
    platform::RealClock clock;
    platform::Scheduler scheduler{clock};

    // Runs frames until the condition holds; false when the time-out passed first.
    bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            scheduler.Queue()->WaitForJob(std::chrono::milliseconds(5));
            scheduler.RunFrame();
        }
        return true;
    }
    // Runs frames for the given time.
    void RunFor(std::chrono::milliseconds duration) {
        RunUntil([] { return false; }, duration);
    }
};
