#pragma once

#include "FrameLoop.h"
#include "platform/Scheduler.h"

#include <chrono>
#include <functional>

// The main thread of a test that talks to a real server: a scheduler on the real clock, run until a
// condition holds or a time-out passes.
struct MainLoop {
    platform::RealClock clock;
    platform::Scheduler scheduler{clock};

    // Runs frames until the condition holds; false when the time-out passed first.
    bool RunUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return testsupport::RunFramesUntil(scheduler, condition, timeout);
    }
    // Runs frames for the given time.
    void RunFor(std::chrono::milliseconds duration) {
        RunUntil([] { return false; }, duration);
    }
};
