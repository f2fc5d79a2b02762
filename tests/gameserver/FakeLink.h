#pragma once

#include <string>
#include <vector>

#include "server/game/FrameLink.h"
#include "server/net/HttpRequest.h"

namespace server::game::testing {

// A WebSocket as the session sees it: the test delivers the client's frames and reads what was sent.
class FakeLink final : public FrameLink {
public:
    // The request of a WebSocket opened on the Engine.IO path, with more query when given.
    static net::HttpRequest Opening(const std::string& moreQuery = "") {
        net::HttpRequest request;
        request.method = "GET";
        request.path = "/socket.io/";
        request.query = "EIO=4&transport=websocket" + moreQuery;
        return request;
    }

    void SetReceiver(FrameReceiver* receiver) override { receiver_ = receiver; }
    void SendFrame(SharedPacket frame) override {
        if (!closed_) sent_.push_back(*frame);
    }
    void CloseLink() override { closed_ = true; }
    std::size_t QueuedBytes() const override { return queuedBytes_; }

    // The client sends a frame; false when no session listens any more.
    bool Deliver(const std::string& text, bool isBinary = false) {
        if (!receiver_ || closed_) return false;
        receiver_->OnFrame(*this, text, isBinary);
        return true;
    }
    // The client goes away.
    void Drop() {
        closed_ = true;
        if (FrameReceiver* receiver = std::exchange(receiver_, nullptr)) receiver->OnLinkClosed(*this);
    }

    std::vector<std::string> TakeSent() { return std::exchange(sent_, {}); }
    const std::vector<std::string>& Sent() const { return sent_; }
    bool IsClosed() const { return closed_; }
    bool HasReceiver() const { return receiver_ != nullptr; }
    void SetQueuedBytes(std::size_t bytes) { queuedBytes_ = bytes; }

private:
    FrameReceiver* receiver_ = nullptr;
    std::vector<std::string> sent_;
    bool closed_ = false;
    std::size_t queuedBytes_ = 0;
};

}  // namespace server::game::testing
