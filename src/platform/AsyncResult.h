#pragma once

#include "platform/MainThreadQueue.h"
#include "platform/Routine.h"
#include "platform/Scheduler.h"

#include <memory>
#include <optional>
#include <utility>

namespace platform {

// A value that another thread will deliver to the main thread. A routine awaits it:
//
//     auto [result, resolver] = AsyncResult<std::string>::Create(scheduler);
//     std::thread([resolver] { resolver.Resolve(LoadSomething()); }).detach();
//     std::string text = co_await result;
//
// The resolver posts the value through the main-thread queue, so the routine resumes on the main thread in
// the next frame. If the routine is gone by then, the value is dropped; if the game is gone, so is the job.
template <typename T>
class AsyncResult {
    struct State {
        Scheduler* scheduler = nullptr;
        std::optional<T> value;
        std::uint64_t recordId = 0;
        std::uint64_t token = 0;
    };

public:
    class Resolver {
    public:
        // Safe from any thread; only the first resolution counts.
        void Resolve(T value) const {
            queue_->Post([state = state_, value = std::move(value)]() mutable {
                if (state->value) return;
                state->value = std::move(value);
                if (state->recordId != 0) state->scheduler->Wake(state->recordId, state->token);
            });
        }

    private:
        friend class AsyncResult;
        Resolver(std::shared_ptr<State> state, std::shared_ptr<MainThreadQueue> queue)
            : state_(std::move(state)), queue_(std::move(queue)) {}
        std::shared_ptr<State> state_;
        std::shared_ptr<MainThreadQueue> queue_;
    };

    static std::pair<AsyncResult, Resolver> Create(Scheduler& scheduler) {
        auto state = std::make_shared<State>();
        state->scheduler = &scheduler;
        return {AsyncResult(state), Resolver(state, scheduler.Queue())};
    }

    bool IsReady() const { return state_->value.has_value(); }

    bool await_ready() const noexcept { return state_->value.has_value(); }
    void await_suspend(Routine::Handle waiting) {
        const Routine::Chain& chain = waiting.promise().chain;
        state_->recordId = chain.recordId;
        state_->token = chain.scheduler->Suspend(chain.recordId, waiting);
    }
    T await_resume() { return std::move(*state_->value); }

private:
    explicit AsyncResult(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace platform
