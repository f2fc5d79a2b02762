/*
 * Runs the timed release of the lock, with pendingUnlock_ naming the one routine still waiting.
 */
#include "screens/ButtonLock.h"

#include "platform/Awaiters.h"
#include "platform/Node.h"

void ButtonLock::Toggle(bool isLockButtons) {
    // Without this, a lock taken at 0 s and renewed at 0.3 s would open at 0.5 s instead of 0.8 s.
    if (pendingUnlock_ != 0) {
        owner_.StopRoutine(pendingUnlock_);
        pendingUnlock_ = 0;
    }
    isButtonLock = isLockButtons;
    if (isLockButtons) pendingUnlock_ = owner_.StartRoutine(UnlockLater());
}

platform::Routine ButtonLock::UnlockLater() {
    co_await platform::Wait(LockSeconds);
    pendingUnlock_ = 0;
    Unlock();
}
