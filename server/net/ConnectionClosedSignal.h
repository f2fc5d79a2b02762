#pragma once

#include <functional>
#include <mutex>

namespace server::net {

// Tells a listener that one of its connections has closed, so that a listener resting at the descriptor
// limit tries again at once. A session may outlive its listener (a handler keeps its responder), so the
// listener cuts the signal before it goes and a late close reaches nothing.
class ConnectionClosedSignal {
public:
    explicit ConnectionClosedSignal(std::function<void()> notify) : notify_(std::move(notify)) {}

    void Notify();
    void Cut();

private:
    std::mutex mutex_;
    std::function<void()> notify_;
};

}  // namespace server::net
