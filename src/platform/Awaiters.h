#pragma once

#include "platform/Clock.h"
#include "platform/Routine.h"

#include <functional>

namespace platform {

// co_await Wait(seconds): resumes at the first frame at or after now + seconds. Wait(0) resumes on the
// next frame, never in the current one.
struct Wait {
    explicit Wait(double seconds) : delay(ToMicros(seconds)) {}
    Micros delay;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const;
    void await_resume() const noexcept {}
};

// co_await WaitFrame(): resumes on the next frame (the end of the current frame, as far as the game sees).
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const;
    void await_resume() const noexcept {}
};

// co_await WaitUntil(predicate): resumes on the first frame in which the predicate holds; it is tested
// once per frame, and not at all when it already holds now.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> condition) : predicate(std::move(condition)) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle waiting);
    void await_resume() const noexcept {}
};

}  // namespace platform
