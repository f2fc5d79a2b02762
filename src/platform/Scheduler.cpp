/*
 * Runs routines and frame callbacks on one thread, a frame at a time. Start makes a record for a
 * root routine and runs its first step; a wait then calls Suspend for a token and files it with
 * one of the Wake functions. RunFrame goes through those lists and calls Wake, which resumes the
 * routine only if the token is still current. Records are found by id on every use, so list
 * entries may outlive their routine.
 */
#include "platform/Scheduler.h"

#include "platform/Log.h"

#include <algorithm>

namespace platform {

Scheduler::Scheduler(Clock& clock)
    : clock_(clock),
      virtualClock_(dynamic_cast<VirtualClock*>(&clock)),
      now_(clock.Now()),
      previousFrame_(now_),
      queue_(std::make_shared<MainThreadQueue>()) {}

Scheduler::~Scheduler() {
    queue_->Close();
    // Routines may own resources whose release starts nothing new; destroy them all without resuming.
    for (auto& [id, record] : records_) record->root.destroy();
    records_.clear();
}

// The first step runs before Start returns, so the routine may already have ended when the caller
// gets its id. An invalid routine gives 0.
RoutineId Scheduler::Start(Routine routine, OwnerId owner) {
    Routine::Handle root = routine.Release();
    if (!root) return 0;
    std::uint64_t id = nextRecordId_++;
    auto record = std::make_unique<Record>();
    record->root = root;
    record->owner = owner;
    record->suspended = root;
    root.promise().chain = Routine::Chain{this, id};
    // Moving the unique_ptr leaves the Record where it is, so this reference stays good. The
    // record must be in the map before Resume, because Suspend looks it up there.
    Record& stored = *record;
    records_.emplace(id, std::move(record));
    recordsByOwner_[owner].insert(id);
    Resume(id, stored);
    return id;
}

void Scheduler::Stop(RoutineId routine) {
    auto found = records_.find(routine);
    if (found == records_.end()) return;
    Record& record = *found->second;
    record.stopped = true;
    // A routine that stops itself (or whose owner is destroyed by its own step) is still on the stack;
    // its frame goes once that step has suspended.
    if (record.resumeDepth == 0) Destroy(routine);
}

void Scheduler::StopAllOwnedBy(OwnerId owner) {
    auto found = recordsByOwner_.find(owner);
    if (found == recordsByOwner_.end()) return;
    // Works on a copy of the ids, because Destroy erases from the owner's set and removes the set
    // once it is empty.
    std::vector<std::uint64_t> owned(found->second.begin(), found->second.end());
    for (std::uint64_t id : owned) Stop(id);
}

void Scheduler::Destroy(std::uint64_t recordId) {
    auto found = records_.find(recordId);
    if (found == records_.end()) return;
    // The record leaves both maps before its frame is destroyed, so a destructor in that frame
    // that calls Stop on this id finds nothing. Destroying the root also frees awaited children,
    // whose Routine objects live in their parents' frames.
    std::unique_ptr<Record> record = std::move(found->second);
    records_.erase(found);
    auto owned = recordsByOwner_.find(record->owner);
    if (owned != recordsByOwner_.end()) {
        owned->second.erase(recordId);
        if (owned->second.empty()) recordsByOwner_.erase(owned);
    }
    record->root.destroy();
}

// While resumeDepth is above zero Stop only sets a flag, which keeps record valid after
// where.resume() returns. A routine that stops itself is therefore destroyed here, once the depth
// is back to 0.
void Scheduler::Resume(std::uint64_t recordId, Record& record) {
    std::coroutine_handle<> where = std::exchange(record.suspended, {});
    ++record.token;  // every earlier wake-up of this record is now stale
    ++record.resumeDepth;
    where.resume();
    --record.resumeDepth;
    if (record.resumeDepth == 0 && (record.stopped || record.root.done())) Destroy(recordId);
}

// The handle is that of the routine that waits, which may be a child deep in the chain, not the
// root.
std::uint64_t Scheduler::Suspend(std::uint64_t recordId, std::coroutine_handle<> where) {
    auto found = records_.find(recordId);
    if (found == records_.end()) return 0;
    Record& record = *found->second;
    record.suspended = where;
    record.token = nextToken_++;
    return record.token;
}

void Scheduler::Wake(std::uint64_t recordId, std::uint64_t token) {
    auto found = records_.find(recordId);
    if (found == records_.end()) return;
    Record& record = *found->second;
    // If two wake-ups hold token 7, the first changes the token by resuming and the second is
    // ignored.
    if (record.stopped || record.token != token || !record.suspended) return;
    Resume(recordId, record);
}

void Scheduler::WakeAt(std::uint64_t recordId, std::uint64_t token, Micros due) {
    timers_.push(Timer{due, nextSequence_++, recordId, token});
}

void Scheduler::WakeNextFrame(std::uint64_t recordId, std::uint64_t token) {
    nextFrame_.push_back(Sleeper{recordId, token});
}

void Scheduler::WakeWhen(std::uint64_t recordId, std::uint64_t token, std::function<bool()> predicate) {
    polls_.push_back(Poll{recordId, token, std::move(predicate)});
}

CallbackId Scheduler::AddFrameCallback(OwnerId owner, std::function<void(double)> callback) {
    CallbackId id = nextCallbackId_++;
    frameCallbacks_.push_back(FrameCallback{id, owner, std::move(callback)});
    return id;
}

void Scheduler::RemoveFrameCallback(CallbackId callback) {
    // Entries are emptied, not erased, because RunFrameCallbacks may be walking the vector.
    // Skipping empty ones keeps removedCallbacks_ from counting an entry twice.
    for (FrameCallback& entry : frameCallbacks_) {
        if (entry.id != callback || !entry.callback) continue;
        entry.callback = nullptr;
        ++removedCallbacks_;
    }
}

void Scheduler::RemoveAllOwnedBy(OwnerId owner) {
    for (FrameCallback& entry : frameCallbacks_) {
        if (entry.owner != owner || !entry.callback) continue;
        entry.callback = nullptr;
        ++removedCallbacks_;
    }
}

void Scheduler::RunFrame() {
    // Time does not run backwards: a clock reading 90 after 100 leaves now_ at 100 and gives
    // callbacks 0 seconds.
    now_ = std::max(now_, clock_.Now());
    double seconds = ToSeconds(now_ - previousFrame_);
    previousFrame_ = now_;
    RunPostedJobs();
    RunFrameCallbacks(seconds);
    RunDueTimers();
    RunNextFrameSleepers();
    RunPolls();
    RunEndOfFrameJobs();
    ++frameCount_;
}

void Scheduler::RunPostedJobs() {
    // Most frames have nothing posted; skip building an empty batch then.
    if (queue_->IsEmpty()) return;
    for (MainThreadQueue::Job& job : queue_->TakeAll()) job();
}

void Scheduler::RunFrameCallbacks(double seconds) {
    // Callbacks added during this pass wait for the next frame; removed ones are skipped and swept after.
    std::size_t count = frameCallbacks_.size();
    // Goes by index, since a callback that adds another may reallocate the vector.
    for (std::size_t i = 0; i < count; ++i) {
        if (!frameCallbacks_[i].callback) continue;
        auto callback = frameCallbacks_[i].callback;  // a copy: the callback may remove itself
        callback(seconds);
    }
    if (removedCallbacks_ == 0) return;
    std::erase_if(frameCallbacks_, [](const FrameCallback& entry) { return !entry.callback; });
    removedCallbacks_ = 0;
}

void Scheduler::RunDueTimers() {
    // Timers set while this pass runs are at least one frame away, even Wait(0).
    std::uint64_t sequenceLimit = nextSequence_;
    while (!timers_.empty()) {
        Timer timer = timers_.top();
        // With a limit of 10, a timer set during this pass gets sequence 10 or higher and stays
        // queued even if it is due now.
        if (timer.due > now_ || timer.sequence >= sequenceLimit) break;
        // Popped before Wake, because the resumed routine may push new timers.
        timers_.pop();
        Wake(timer.recordId, timer.token);
    }
}

void Scheduler::RunNextFrameSleepers() {
    // Like the passes below, none builds an empty batch on the many frames that have nothing for it.
    if (nextFrame_.empty()) return;
    // The list is emptied first, so a routine that sleeps again lands in the next frame's batch.
    std::vector<Sleeper> sleepers = std::exchange(nextFrame_, {});
    for (const Sleeper& sleeper : sleepers) Wake(sleeper.recordId, sleeper.token);
}

void Scheduler::RunPolls() {
    if (polls_.empty()) return;
    std::vector<Poll> polls = std::exchange(polls_, {});
    std::vector<Poll> stillWaiting;
    for (Poll& poll : polls) {
        auto found = records_.find(poll.recordId);
        // Checked before the predicate runs, so it is not called for a routine that has ended or
        // moved on.
        if (found == records_.end() || found->second->token != poll.token) continue;
        if (poll.predicate()) {
            Wake(poll.recordId, poll.token);
        } else {
            stillWaiting.push_back(std::move(poll));
        }
    }
    // Polls registered while this pass ran were appended to polls_; keep them after the older ones.
    stillWaiting.insert(stillWaiting.end(), std::make_move_iterator(polls_.begin()),
                        std::make_move_iterator(polls_.end()));
    polls_ = std::move(stillWaiting);
}

void Scheduler::RunEndOfFrameJobs() {
    if (endOfFrame_.empty()) return;
    // Jobs queued while these run wait for the next frame.
    std::vector<std::function<void()>> jobs = std::exchange(endOfFrame_, {});
    for (auto& job : jobs) job();
}

// Outdated timers are dropped on the way, so that Advance does not stop for them. Gives -1 when no
// live timer is left.
Micros Scheduler::NextTimerDue() {
    while (!timers_.empty()) {
        const Timer& timer = timers_.top();
        auto found = records_.find(timer.recordId);
        if (found != records_.end() && found->second->token == timer.token) return timer.due;
        timers_.pop();  // its routine is gone or already moved on
    }
    return -1;
}

bool Scheduler::NeedsEveryFrame() const {
    // Removed callbacks stay in the vector until the sweep, so they are subtracted. Timers are
    // left out: Advance can jump straight to them.
    bool anyCallback = frameCallbacks_.size() > removedCallbacks_;
    return anyCallback || !nextFrame_.empty() || !polls_.empty() || !endOfFrame_.empty() || !queue_->IsEmpty();
}

void Scheduler::Advance(double seconds) {
    if (!virtualClock_) {
        LogError("Scheduler::Advance needs the virtual clock");
        return;
    }
    // A negative time counts as 0, and the loop still runs one frame then.
    Micros target = now_ + std::max<Micros>(0, ToMicros(seconds));
    do {
        Micros next = std::min(now_ + frameInterval_, target);
        if (!NeedsEveryFrame()) {
            Micros due = NextTimerDue();
            // With now 0, interval 10 and target 100, a timer due at 45 gives frames at 45 and 100
            // if nothing else is waiting. One due at 3 is held to 10, and one due at 250 is cut to
            // 100.
            next = due < 0 ? target : std::clamp(due, next, target);
        }
        virtualClock_->SetNow(next);
        RunFrame();
    } while (now_ < target);
}

}  // namespace platform
