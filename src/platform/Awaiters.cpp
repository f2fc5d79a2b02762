/*
 * Parks a waiting routine with its scheduler and then books what wakes it: a time, the next frame
 * or a condition. Suspend has to come first, because the wake-up needs the token it returns.
 */
#include "platform/Awaiters.h"

#include "platform/Scheduler.h"

namespace platform {

void Wait::await_suspend(Routine::Handle waiting) const {
    const Routine::Chain& chain = waiting.promise().chain;
    std::uint64_t token = chain.scheduler->Suspend(chain.recordId, waiting);
    // The delay counts from the moment of suspension, not from when the Wait was built.
    chain.scheduler->WakeAt(chain.recordId, token, chain.scheduler->Now() + delay);
}

void WaitFrame::await_suspend(Routine::Handle waiting) const {
    const Routine::Chain& chain = waiting.promise().chain;
    std::uint64_t token = chain.scheduler->Suspend(chain.recordId, waiting);
    chain.scheduler->WakeNextFrame(chain.recordId, token);
}

void WaitUntil::await_suspend(Routine::Handle waiting) {
    const Routine::Chain& chain = waiting.promise().chain;
    std::uint64_t token = chain.scheduler->Suspend(chain.recordId, waiting);
    // The predicate is moved out, so a WaitUntil serves for one wait.
    chain.scheduler->WakeWhen(chain.recordId, token, std::move(predicate));
}

}  // namespace platform
