/*
 * Runs posted work and timers on the calling thread, on a clock that only Advance moves. timers_
 * is keyed by due time and then id, so timers due together run in scheduling order, and dueOf_
 * leads Cancel from an id back to that key. The two maps must change together.
 */
#include "tests/gameserver/ManualGameLoop.h"

namespace server::game::testing {

GameLoop::TimerId ManualGameLoop::Schedule(Milliseconds delay, std::function<void()> work) {
    const TimerId id = nextTimer_++;
    const auto due = now_ + delay;
    timers_.emplace(std::make_pair(due, id), std::move(work));
    dueOf_.emplace(id, due);
    return id;
}

void ManualGameLoop::Cancel(TimerId timer) {
    const auto found = dueOf_.find(timer);
    if (found == dueOf_.end()) return;
    timers_.erase(std::make_pair(found->second, timer));
    dueOf_.erase(found);
}

void ManualGameLoop::Post(std::function<void()> work) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(work));
}

void ManualGameLoop::RunPosted() {
    while (RunNextPosted()) {}
}

bool ManualGameLoop::RunNextPosted() {
    std::function<void()> work;
    {
        std::lock_guard lock(postedMutex_);
        if (posted_.empty()) return false;
        work = std::move(posted_.front());
        posted_.pop_front();
    }
    // The lock is released by now, so the work may itself call Post.
    work();
    return true;
}

void ManualGameLoop::Advance(Milliseconds span) {
    const auto end = now_ + span;
    RunPosted();
    while (!timers_.empty() && timers_.begin()->first.first <= end) {
        auto next = timers_.begin();
        now_ = next->first.first;
        auto work = std::move(next->second);
        // Both entries go before the work runs, so it may schedule or cancel freely.
        dueOf_.erase(next->first.second);
        timers_.erase(next);
        work();
        RunPosted();
    }
    now_ = end;
}

}  // namespace server::game::testing
