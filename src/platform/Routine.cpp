/*
 * Passes control between awaiting routines and frees a frame its Routine still owns. A child takes
 * over its parent's chain and hands control back when it ends.
 */
#include "platform/Routine.h"

#include "platform/Log.h"

#include <exception>
#include <string>

namespace platform {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    std::coroutine_handle<> continuation = finished.promise().continuation;
    // Without an awaiting routine, the no-op handle returns control to whoever called resume().
    return continuation ? continuation : std::noop_coroutine();
}

// The exception stops here: the routine counts as finished, and a routine awaiting it carries on.
void Routine::promise_type::unhandled_exception() const noexcept {
    try {
        throw;
    } catch (const std::exception& error) {
        LogError(std::string("a routine ended with an exception: ") + error.what());
    } catch (...) {
        LogError("a routine ended with an unknown exception");
    }
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    // The shared chain makes the child's waits suspend and wake the same scheduler record.
    child.promise().chain = parent.promise().chain;
    child.promise().continuation = parent;
    return child;
}

}  // namespace platform
