#pragma once

#include <optional>
#include <string>

// A network of the test's own, whose plug the test can pull: the running test is started again in a new
// network namespace, where the only interface is a loopback that the test takes down and up. The back end
// and the game run inside it, so the game's look at its interfaces sees the network really go and come back,
// and nothing outside the namespace is touched.
class OwnNetwork {
public:
    // True in the test's second run, inside its own namespace.
    static bool Inside();
    // Runs the current test again inside a new namespace and waits for it (bounded by the test's time-out):
    // its exit status, or nothing when no namespace can be made here (the reason is in `why`).
    static std::optional<int> RunCurrentTestInside(std::string& why);
    // Takes the loopback interface up or down; an error text, empty on success.
    static std::string SetLoopbackUp(bool up);
};
