#pragma once

#include "platform/Easing.h"
#include "platform/Scheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

using TweenId = std::uint64_t;

// One running animation of a value: it captures its start value when it begins (after its delay), then each
// frame hands the eased progress to its apply function, and calls its completion once at the end. A tween
// belongs to a node and is killed with it, without completing.
class Tween {
public:
    using Begin = std::function<void()>;
    using Apply = std::function<void(double eased, double linear)>;

    Tween(TweenId id, OwnerId owner, double duration, Begin begin, Apply apply);

    Tween& SetEase(Ease ease, double overshoot = kDefaultBackOvershoot);
    Tween& SetDelay(double seconds);
    // Repeats the animation `count` times (-1: for ever); a yo-yo loop runs back and forth.
    Tween& SetLoops(int count, bool yoyo);
    Tween& OnComplete(std::function<void()> callback);

    TweenId Id() const { return id_; }
    OwnerId Owner() const { return owner_; }
    bool IsFinished() const { return finished_; }
    // Advances by the frame's seconds; returns true once the tween has finished.
    bool Step(double seconds);
    void Kill() { finished_ = true; }

private:
    TweenId id_;
    OwnerId owner_;
    double duration_;
    double delay_ = 0;
    double elapsed_ = 0;
    Ease ease_ = Ease::OutQuad;
    double overshoot_ = kDefaultBackOvershoot;
    int loops_ = 1;
    int loopsDone_ = 0;
    bool yoyo_ = false;
    bool begun_ = false;
    bool finished_ = false;
    Begin begin_;
    Apply apply_;
    std::function<void()> onComplete_;
};

// All tweens of the engine. It asks the scheduler for frames only while a tween runs, so an idle game can
// skip through virtual time.
class TweenRunner {
public:
    explicit TweenRunner(Scheduler& scheduler) : scheduler_(scheduler) {}
    ~TweenRunner();

    Tween& Add(OwnerId owner, double duration, Tween::Begin begin, Tween::Apply apply);
    void Kill(TweenId tween);
    void KillAllOf(OwnerId owner);
    std::size_t ActiveCount() const;

private:
    void Update(double seconds);

    Scheduler& scheduler_;
    std::vector<std::unique_ptr<Tween>> tweens_;
    TweenId nextId_ = 1;
    CallbackId frameCallback_ = 0;
};

}  // namespace platform
