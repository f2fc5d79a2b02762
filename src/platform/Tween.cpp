/*
 * Advances value animations by frame time and hands their progress to apply functions. Add
 * registers a frame callback if there is none, and Update then steps the tweens each frame. A step
 * spends the delay, runs the begin function once, finds the current loop and applies its progress.
 * Killed and completed tweens share one finished flag; Update sweeps them out and drops the
 * callback when none is left.
 */
#include "platform/Tween.h"

#include <algorithm>

namespace platform {

Tween::Tween(TweenId id, OwnerId owner, double duration, Begin begin, Apply apply)
    : id_(id), owner_(owner), duration_(std::max(0.0, duration)), begin_(std::move(begin)), apply_(std::move(apply)) {}

Tween& Tween::SetEase(Ease ease, double overshoot) {
    ease_ = ease;
    overshoot_ = overshoot;
    return *this;
}

Tween& Tween::SetDelay(double seconds) {
    delay_ = std::max(0.0, seconds);
    return *this;
}

Tween& Tween::SetLoops(int count, bool yoyo) {
    loops_ = count;
    yoyo_ = yoyo;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
}

bool Tween::Step(double seconds) {
    if (finished_) return true;
    if (delay_ > 0) {
        // The frame's time beyond the delay goes to the animation: a delay of 0.1 in a frame of
        // 0.25 leaves 0.15.
        double used = std::min(delay_, seconds);
        delay_ -= used;
        seconds -= used;
        if (delay_ > 0) return false;
    }
    if (!begun_) {
        begun_ = true;
        if (begin_) begin_();
    }
    elapsed_ += seconds;
    // A long frame can pass several loops: with duration 1, three loops and 2.5 elapsed, two are
    // taken off and 0.5 remains. The last loop is never taken off, so progress can reach 1. A zero
    // duration skips this and finishes at once, even when set to loop for ever.
    while (duration_ > 0 && elapsed_ >= duration_ && (loops_ < 0 || loopsDone_ + 1 < loops_)) {
        elapsed_ -= duration_;
        ++loopsDone_;
    }
    // Frame times are sums of floating-point seconds; a hair short of the end is the end.
    double linear = duration_ > 0 ? std::min(1.0, elapsed_ / duration_) : 1.0;
    if (linear > 1.0 - 1e-6) linear = 1.0;
    // Odd loops run back, so a yo-yo of two loops ends at progress 0, on the start value.
    bool backwards = yoyo_ && loopsDone_ % 2 == 1;
    double progress = backwards ? 1.0 - linear : linear;
    apply_(EvaluateEase(ease_, progress, overshoot_), progress);
    if (linear < 1.0) return false;
    finished_ = true;
    if (onComplete_) {
        auto callback = std::move(onComplete_);
        callback();
    }
    return true;
}

TweenRunner::~TweenRunner() {
    if (frameCallback_) scheduler_.RemoveFrameCallback(frameCallback_);
}

Tween& TweenRunner::Add(OwnerId owner, double duration, Tween::Begin begin, Tween::Apply apply) {
    tweens_.push_back(std::make_unique<Tween>(nextId_++, owner, duration, std::move(begin), std::move(apply)));
    if (!frameCallback_) {
        frameCallback_ = scheduler_.AddFrameCallback(NoOwner, [this](double seconds) { Update(seconds); });
    }
    // The vector holds pointers, so this reference survives later additions, until Update sweeps
    // out the finished tween.
    return *tweens_.back();
}

void TweenRunner::Kill(TweenId tween) {
    // Killing only marks the tween. Nothing is erased here, so a completion may kill others while
    // Update walks by index.
    for (auto& entry : tweens_) {
        if (entry->Id() == tween) entry->Kill();
    }
}

void TweenRunner::KillAllOf(OwnerId owner) {
    for (auto& entry : tweens_) {
        if (entry->Owner() == owner) entry->Kill();
    }
}

std::size_t TweenRunner::ActiveCount() const {
    return std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->IsFinished(); });
}

void TweenRunner::Update(double seconds) {
    // A completion may start new tweens (appended) or kill others; walk by index over the tweens present now.
    std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) tweens_[i]->Step(seconds);
    std::erase_if(tweens_, [](const auto& t) { return t->IsFinished(); });
    if (tweens_.empty() && frameCallback_) {
        // Zeroing the id lets the next Add register a callback again.
        scheduler_.RemoveFrameCallback(std::exchange(frameCallback_, 0));
    }
}

}  // namespace platform
