#pragma once

#include "platform/Routine.h"
#include "platform/Scheduler.h"

namespace platform {
class Node;
}

// The short global lock of a scene's buttons, which keeps a second tap from acting while screens change.
// Every lock lasts 0.5 s from the last locking call; nothing else releases it. The pending release is a
// routine of the owning node and ends with it.
class ButtonLock {
public:
    static constexpr double LockSeconds = 0.5;

    explicit ButtonLock(platform::Node& owner) : owner_(owner) {}

    void Toggle(bool isLockButtons);
    bool IsLocked() const { return isButtonLock; }
    void Unlock() { isButtonLock = false; }

private:
    platform::Routine UnlockLater();

    platform::Node& owner_;
    platform::RoutineId pendingUnlock_ = 0;
    bool isButtonLock = false;
};
