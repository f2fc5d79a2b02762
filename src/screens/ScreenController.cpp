/*
 * Binds a controller's named children once, so after a manager's successful binding the call in
 * Awake finds nothing left to do.
 */
#include "screens/ScreenController.h"

#include "platform/Log.h"
#include "platform/Node.h"

std::string ScreenController::BindElements() {
    if (bound_) return "";
    std::string missing = FindElements();
    // A failed lookup leaves this false, so the next call searches again.
    bound_ = missing.empty();
    return missing;
}

void ScreenController::Awake() {
    std::string missing = BindElements();
    if (!missing.empty()) platform::LogError(GetNode().Path() + ": " + missing);
}
