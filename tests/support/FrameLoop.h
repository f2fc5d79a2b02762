#pragma once

#include "platform/Scheduler.h"

#include <chrono>
#include <functional>

namespace testsupport {

// Runs frames of a scheduler on the real clock until `done` holds, waiting for jobs that other threads post
// in between; false when the time-out passed first. For tests whose answers come from real threads.
inline bool RunFramesUntil(platform::Scheduler& scheduler, const std::function<bool()>& done,
                           std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        scheduler.Queue()->WaitForJob(std::chrono::milliseconds(2));
        scheduler.RunFrame();
    }
    return true;
}

}  // namespace testsupport
