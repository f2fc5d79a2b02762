/*
 * Keeps at most one timer on the loop, with 0 standing for none.
 */
#include "server/game/LoopTimer.h"

namespace server::game {

void LoopTimer::Start(GameLoop::Milliseconds delay, std::function<void()> work) {
    Cancel();
    pending_ = loop_.Schedule(delay, [this, work = std::move(work)] {
        // Cleared first, so that work may start the timer again and keep the new id.
        pending_ = 0;
        work();
    });
}

void LoopTimer::Cancel() {
    if (pending_ == 0) return;
    loop_.Cancel(pending_);
    pending_ = 0;
}

}  // namespace server::game
