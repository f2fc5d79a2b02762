#pragma once

#include <coroutine>
#include <cstdint>
#include <utility>

namespace platform {

class Scheduler;

// A timed task written as a C++20 coroutine. A routine does nothing until a node starts it with
// Node::StartRoutine (or another routine awaits it); from then on it belongs to that node and is
// destroyed with it, so no routine ever resumes after its owner is gone.
//
//     Routine Blink(Node& node) {
//         while (true) {
//             node.SetActive(!node.IsActiveSelf());
//             co_await Wait(0.5);
//         }
//     }
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    // What a routine and every routine it awaits share: the scheduler that resumes them and the id of the
    // scheduler's record for the whole chain.
    struct Chain {
        Scheduler* scheduler = nullptr;
        std::uint64_t recordId = 0;
    };

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        Chain chain;
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if any

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() const noexcept;
    };

    // Awaiting a routine from another routine runs it as a child of the same chain.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool IsValid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine frame over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

    ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{handle_}; }

private:
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle handle_;
};

}  // namespace platform
